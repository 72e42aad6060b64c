#include "design/select/primer_set_search.h"
