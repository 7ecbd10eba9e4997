# Writes the workbooks the XLSX reader tests read, with openpyxl, into the folder given:
# cells.xlsx (a sheet of typed cells with a formula, a sparse sheet, a sheet of repeated, merged and
# multi-line cells) and
# date1904.xlsx (the 1904 date system).
import datetime
import os
import sys

import openpyxl
from openpyxl.workbook.properties import CalcProperties

folder = sys.argv[1]

book = openpyxl.Workbook()
cells = book.active
cells.title = "Cells"
values = ["text", 42, 4.25, -0.5, 0.0000001, 1e20, True, False]
for column, value in enumerate(values, start=1):
    cells.cell(row=1, column=column, value=value)
cells["I1"] = datetime.date(2024, 3, 5)
cells["I1"].number_format = "mm-dd-yy"  # built-in format 14
cells["J1"] = datetime.datetime(2024, 3, 5, 10, 20, 30, 250000)
cells["J1"].number_format = "dd.mm.yyyy hh:mm"
cells["K1"] = "#DIV/0!"
cells["L1"] = datetime.time(10, 20, 30)
cells["L1"].number_format = "h:mm:ss"  # built-in format 21
cells["M1"] = 7
cells["M1"].number_format = '0 "days"'  # letters inside quotes: no date
cells["N1"] = "  padded  "
cells["P1"] = "after a gap"
cells["Q1"] = "=B1*2"
sparse = book.create_sheet("Sparse")
sparse["C5"] = "only"
shapes = book.create_sheet("Shapes")
for column in "ABC":
    shapes[column + "1"] = 5  # LibreOffice writes one cell repeated over three columns
shapes["A2"] = "line 1\nline 2"
shapes["B2"] = "merged"
shapes.merge_cells("B2:C2")  # C2 becomes a covered cell
shapes["D2"] = "after"
book.save(os.path.join(folder, "cells.xlsx"))

mac = openpyxl.Workbook()
mac.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
mac.active["A1"] = datetime.date(2024, 3, 5)
mac.active["A1"].number_format = "mm-dd-yy"
mac.save(os.path.join(folder, "date1904.xlsx"))
