#include "design/input/parameter_checks.h"
