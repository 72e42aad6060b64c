#include "design/report/results_report.h"
