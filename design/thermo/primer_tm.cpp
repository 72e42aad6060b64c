#include "design/thermo/primer_tm.h"
