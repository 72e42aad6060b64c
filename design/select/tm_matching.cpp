#include "design/select/tm_matching.h"
