#include "design/input/flank_extraction.h"
