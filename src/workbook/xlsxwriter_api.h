#pragma once
// The libxlsxwriter functions the Excel export calls, bound when the first
// export runs: the library (and the libcrypto it links) is opened then
// instead of at every start of the program (platform/shared_library.h).
#include "platform/shared_library.h"

#include <QString>
#include <xlsxwriter.h>

namespace wb {

#define GENTEST_XLSXWRITER_FUNCTIONS(X)                                                                 \
    X(workbook_new_opt) X(workbook_add_worksheet) X(workbook_add_format) X(workbook_close)             \
    X(lxw_strerror) X(format_set_align) X(format_set_bg_color) X(format_set_bold)                     \
    X(format_set_font_color) X(format_set_font_name) X(format_set_font_size) X(format_set_italic)     \
    X(format_set_num_format) X(format_set_pattern) X(format_set_text_wrap) X(format_set_underline)    \
    X(format_set_left) X(format_set_top) X(format_set_right) X(format_set_bottom)                     \
    X(format_set_left_color) X(format_set_top_color) X(format_set_right_color)                        \
    X(format_set_bottom_color) X(worksheet_activate) X(worksheet_center_horizontally)                 \
    X(worksheet_center_vertically) X(worksheet_fit_to_pages) X(worksheet_gridlines)                   \
    X(worksheet_insert_image_buffer_opt) X(worksheet_merge_range) X(worksheet_print_area)             \
    X(worksheet_print_row_col_headers) X(worksheet_repeat_rows) X(worksheet_set_column_opt)           \
    X(worksheet_set_footer_opt) X(worksheet_set_h_pagebreaks) X(worksheet_set_header_opt)             \
    X(worksheet_set_landscape) X(worksheet_set_margins) X(worksheet_set_paper)                        \
    X(worksheet_set_portrait) X(worksheet_set_print_scale) X(worksheet_set_row_opt)                   \
    X(worksheet_write_blank) X(worksheet_write_number) X(worksheet_write_string)

struct XlsxWriterApi {
    GENTEST_XLSXWRITER_FUNCTIONS(GENTEST_LIBRARY_POINTER)
};

// The bound functions; nullptr, with *error saying why, when the library
// cannot be loaded or lacks one of them.
const XlsxWriterApi* xlsxwriter(QString* error);

}  // namespace wb
