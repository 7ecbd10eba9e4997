# Reads an XLSX file with openpyxl and prints what the spreadsheet tests check, as JSON: the sheet
# names and, for every cell of the first sheet, its value, type, number format, fill, font colour
# and word wrap.
import datetime
import json
import sys

import openpyxl


def color(value):
    if value is None or value.type != "rgb" or not isinstance(value.rgb, str):
        return None
    return value.rgb[-6:].upper()


def cell_json(cell):
    value = cell.value
    if isinstance(value, (datetime.datetime, datetime.date, datetime.time)):
        value = value.isoformat()
    fill = None
    if cell.fill is not None and cell.fill.fill_type == "solid":
        fill = color(cell.fill.fgColor)
    return {
        "value": value,
        "type": cell.data_type,
        "format": cell.number_format,
        "fill": fill,
        "font": color(cell.font.color) if cell.font is not None else None,
        "wrap": bool(cell.alignment.wrap_text) if cell.alignment is not None else False,
    }


book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
rows = [[cell_json(cell) for cell in row] for row in sheet.iter_rows()]
print(json.dumps({"sheets": book.sheetnames, "rows": rows, "maxRow": sheet.max_row}))
