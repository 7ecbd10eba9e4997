# Writes the XLS workbook the XLS reader tests read, with xlwt, to the path given: "First" with a
# text, numbers, a date and a date-time; "Second" with two texts around an empty row.
import datetime
import sys

import xlwt

book = xlwt.Workbook()
first = book.add_sheet("First")
first.write(0, 0, "text")
first.write(0, 1, 42)
first.write(0, 2, 4.25)
first.write(0, 3, datetime.date(2024, 3, 5), xlwt.easyxf(num_format_str="YYYY-MM-DD"))
first.write(0, 4, datetime.datetime(2024, 3, 5, 10, 20, 30), xlwt.easyxf(num_format_str="YYYY-MM-DD HH:MM:SS"))
first.write(0, 5, -0.5)
first.write(0, 6, True)
second = book.add_sheet("Second")
second.write(0, 0, "x")
second.write(2, 1, "y")
book.save(sys.argv[1])
