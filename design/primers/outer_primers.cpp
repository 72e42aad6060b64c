#include "design/primers/outer_primers.h"
