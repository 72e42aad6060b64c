#include "design/primers/allele_ends.h"
