# Writes the workbook the spreadsheet importer tests read, with openpyxl, to the path given:
# "Data" with two empty leading rows, a short row, an empty text cell and a text in a number
# column; "Other" with the headings Id, (none) and ID.
import sys

import openpyxl

book = openpyxl.Workbook()
data = book.active
data.title = "Data"
rows = [("Id", "Name", "Qty"), (1, "a", 10), (2, "b"), (3, None, 30), (4, "d", "many"), (5, "e", 50)]
for number, row in enumerate(rows, start=3):
    for column, value in enumerate(row, start=1):
        if value is not None:
            data.cell(row=number, column=column, value=value)
other = book.create_sheet("Other")
other["A1"] = "Id"
other["C1"] = "ID"
other["A2"] = 7
other["B2"] = "x"
other["C2"] = 8
book.save(sys.argv[1])
