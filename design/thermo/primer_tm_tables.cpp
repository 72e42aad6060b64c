#include "design/thermo/primer_tm_tables.h"
