#include "design/primers/inner_primers.h"
