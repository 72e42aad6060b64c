#!/usr/bin/python3
"""Prints every filled cell of an .xlsx workbook as `sheet<TAB>cell<TAB>value`, sheet by
sheet in workbook order, rows top down: an independent reader (openpyxl) for the tests."""
import sys

import openpyxl

workbook = openpyxl.load_workbook(sys.argv[1])
for sheet in workbook.worksheets:
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is not None:
                value = cell.value
                if isinstance(value, float) and value.is_integer():
                    value = int(value)
                print(f"{sheet.title}\t{cell.coordinate}\t{value}")
