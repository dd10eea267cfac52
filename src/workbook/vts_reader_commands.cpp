// The keyword lines of a .vts file (see vts_reader.cpp and docs/vts-format.md).
#include "workbook/vts_reader_p.h"

#include <cmath>

namespace wb {
using namespace vts;

namespace {

// "none" gives 0, while "#rrggbb" gets full alpha, so black ("#000000" becomes 0xff000000) stays
// distinct from no colour.
bool parse_color(std::string_view s, QRgb& out)
{
    if (s == "none") { out = 0; return true; }
    if (s.size() != 7 || s[0] != '#') return false;
    unsigned v = 0;
    auto r = std::from_chars(s.data() + 1, s.data() + 7, v, 16);
    // from_chars stops at the first byte that is not a hex digit, so "#12345g" ends one short and
    // is refused.
    if (r.ptr != s.data() + 7) return false;
    out = 0xff000000u | v;
    return true;
}

// Looks the word up by exact, case-sensitive match and leaves out as it was when no entry fits.
// The tables below are short enough for a linear search.
template <class E, std::size_t N>
bool parse_name(std::string_view s, const std::pair<const char*, E> (&names)[N], E& out)
{
    for (const auto& [n, v] : names)
        if (s == n) { out = v; return true; }
    return false;
}

// These words must stay the same as those halign_name(), valign_name() and border_name() give in
// vts_common.h; a word known only there makes the reader refuse the line.
const std::pair<const char*, HAlign> kHAligns[] = {
    {"general", HAlign::General}, {"left", HAlign::Left}, {"center", HAlign::Center}, {"right", HAlign::Right}};
const std::pair<const char*, VAlign> kVAligns[] = {
    {"bottom", VAlign::Bottom}, {"center", VAlign::Center}, {"top", VAlign::Top}};
const std::pair<const char*, Border> kBorders[] = {
    {"none", Border::None}, {"thin", Border::Thin}, {"medium", Border::Medium},
    {"thick", Border::Thick}, {"dotted", Border::Dotted}, {"double", Border::Double}};

// A flag given bare ("bold") or as "bold=1" / "bold=0".
bool parse_flag(const Token& t, bool& out)
{
    if (!t.has_value) { out = true; return true; }
    if (t.value == "1") { out = true; return true; }
    if (t.value == "0") { out = false; return true; }
    // Any other value is refused, so "bold=yes" and "bold=" both fail the line.
    return false;
}

}  // namespace

// Collects the attributes from token index from onward into p; a repeated attribute overwrites the
// earlier one. A rejected value may already be in p when this returns false, so callers must drop
// p then, as "format" and style() do.
bool VtsReader::format_attrs(const std::vector<Token>& t, std::size_t from, FormatPatch& p)
{
    for (std::size_t i = from; i < t.size(); ++i) {
        const Token& a = t[i];
        const std::string_view k = a.key;
        bool ok = !a.quoted, flag = false;
        double d = 0;
        QRgb color = 0;
        HAlign h{};
        VAlign v{};
        Border b{};
        if (!ok) {
        } else if (k == "font" && a.has_value) {
            // Font names and number patterns recur on many lines, so shared_text() hands out one
            // QString for equal bytes.
            p.font_family = shared_text(a.value);
        } else if (k == "size" && a.has_value) {
            ok = to_num(a.value, d) && d >= 0 && d <= 409;
            p.font_size = d;
        } else if (k == "bold" || k == "italic" || k == "underline" || k == "wrap") {
            ok = parse_flag(a, flag);
            (k == "bold" ? p.bold : k == "italic" ? p.italic : k == "underline" ? p.underline : p.wrap) = flag;
        } else if ((k == "color" || k == "fill" || k == "bordercolor") && a.has_value) {
            ok = parse_color(a.value, color);
            (k == "color" ? p.color : k == "fill" ? p.fill : p.border_color) = color;
        } else if (k == "align" && a.has_value) {
            ok = parse_name(a.value, kHAligns, h);
            p.halign = h;
        } else if (k == "valign" && a.has_value) {
            ok = parse_name(a.value, kVAligns, v);
            p.valign = v;
        } else if ((k == "border" || k == "left" || k == "top" || k == "right" || k == "bottom")
                   && a.has_value) {
            ok = parse_name(a.value, kBorders, b);
            if (k == "border") p.borders(b);
            else (k == "left" ? p.left : k == "top" ? p.top : k == "right" ? p.right : p.bottom) = b;
        } else if (k == "pattern" && a.has_value) {
            p.number_pattern = shared_text(a.value);
        } else {
            ok = false;
        }
        if (!ok) return fail(QStringLiteral("bad format attribute '%1'").arg(text(k)));
    }
    return true;
}

// Writes straight into the current sheet's page setup, so attributes that a line leaves out keep
// their value and several page lines add up. A bad value may be stored before it is refused; this
// does no harm because load_from_bytes() then discards the reader's whole book.
bool VtsReader::page_attrs(const std::vector<Token>& t)
{
    PageSetup& p = cur_->page;
    for (std::size_t i = 1; i < t.size(); ++i) {
        const Token& a = t[i];
        const std::string_view k = a.key;
        bool ok = !a.quoted;
        int n = 0;
        if (!ok) {
        } else if (k == "paper" && a.has_value) {
            ok = to_num(a.value, n) && n >= 1 && n <= 255;
            p.paper = n;
        } else if (k == "scale" && a.has_value) {
            ok = to_num(a.value, n) && n >= 10 && n <= 400;
            p.scale = n;
        } else if (k == "margins" && a.has_value) {
            const Parts<6> m = split<6>(a.value, ',');
            double* out[6] = {&p.margin_left, &p.margin_right, &p.margin_top,
                              &p.margin_bottom, &p.margin_header, &p.margin_footer};
            // The count is tested first, since the loop reads m[0] to m[5]. The order in the file
            // is left, right, top, bottom, header, footer, each from 0 to 20.
            ok = m.size() == 6;
            for (std::size_t j = 0; ok && j < 6; ++j)
                ok = to_num(m[j], *out[j]) && *out[j] >= 0 && *out[j] <= 20;
        } else if (k == "landscape") {
            ok = parse_flag(a, p.landscape);
        } else if (k == "fit") {
            ok = parse_flag(a, p.fit_to_width);
        } else if (k == "gridlines") {
            ok = parse_flag(a, p.gridlines);
        } else if (k == "headings") {
            ok = parse_flag(a, p.headings);
        } else if (k == "center_h") {
            ok = parse_flag(a, p.center_h);
        } else if (k == "center_v") {
            ok = parse_flag(a, p.center_v);
        } else if (k == "bw") {
            ok = parse_flag(a, p.black_white);
        } else if (k == "fitpage") {
            ok = parse_flag(a, p.fit_to_page);
        } else if (k == "titlerows" && a.has_value) {
            // "titlerows=1,3" sets first row 1 and last row 3. Both rows are needed, and "3,1" is
            // refused because the last may not come before the first.
            const Parts<2> r = split<2>(a.value, ',');
            ok = r.size() == 2 && to_num(r[0], p.title_row_first) && to_num(r[1], p.title_row_last)
                 && p.title_row_first >= 1 && p.title_row_last >= p.title_row_first
                 && p.title_row_last <= kMaxRow;
        } else {
            ok = false;
        }
        if (!ok) return fail(QStringLiteral("bad page attribute '%1'").arg(text(k)));
    }
    return true;
}

// Needs at least one token, with an unquoted first one, which run() has checked. Lines about the
// whole book may stand before the first sheet; the rest go to sheet_command(), which uses cur_
// without testing it.
bool VtsReader::command(const std::vector<Token>& t)
{
    const std::string_view cmd = t[0].key;
    const std::size_t n = t.size();
    int v = 0;
    if (cmd == "active" || cmd == "current") {
        // Only the number's range can be checked here, as the sheets and pictures it refers to may
        // come later in the file. finish() checks that they exist.
        if (n != 2 || !integer(t[1], 0, 1 << 30, v)) return fail(QStringLiteral("bad %1 line").arg(text(cmd)));
        (cmd == "active" ? book.active_ : book.current_object_) = v;
        return true;
    }
    if (cmd == "sheet") {
        if (n != 2 || !t[1].quoted) return fail(QStringLiteral("a sheet line needs one quoted name"));
        if (book.sheets_.size() >= std::size_t(kMaxSheets)) return fail(QStringLiteral("too many sheets"));
        book.sheets_.push_back(std::make_unique<Sheet>());
        // The sheet is owned by a unique_ptr, so cur_ stays valid when sheets_ grows; it is
        // replaced at the next sheet line.
        cur_ = book.sheets_.back().get();
        cur_->name = text(t[1].value);
        // Format numbers, picture ids and the nextid line belong to one sheet. Clearing them lets
        // the next sheet use the same numbers again and keeps its style lines from finding formats
        // of the previous one.
        formats_.clear();
        ids_.clear();
        has_nextid_ = false;
        return true;
    }
    if (!cur_) return fail(QStringLiteral("'%1' before the first sheet").arg(text(cmd)));
    return sheet_command(cmd, t);
}

bool VtsReader::sheet_command(std::string_view cmd, const std::vector<Token>& t)
{
    const std::size_t n = t.size();
    auto bad = [&] { return fail(QStringLiteral("bad %1 line").arg(text(cmd))); };
    int a = 0, b = 0, v = 0;
    if (cmd == "print") {
        if (n != 2 || !integer(t[1], 0, 1, v)) return bad();
        cur_->print_flag = v == 1;
    } else if (cmd == "size" || cmd == "headings") {
        // The two lines share a shape but not their limits: a sheet has at least one row and
        // column, while a heading measure may be 0 and goes up to 32767.
        const bool size = cmd == "size";
        if (n != 3 || !integer(t[1], size ? 1 : 0, size ? kMaxRow : 0x7fff, a)
            || !integer(t[2], size ? 1 : 0, size ? kMaxCol : 0x7fff, b))
            return bad();
        (size ? cur_->row_count : cur_->row_heading_width) = a;
        (size ? cur_->col_count : cur_->col_heading_height) = b;
    } else if (cmd == "select" || cmd == "merge") {
        if (n != 2) return bad();
        auto r = range(t[1]);
        // range() has already reported the failure, so only the result is passed on.
        if (!r) return false;
        if (cmd == "select") cur_->selection = *r;
        // A merge of one cell or of none merges nothing.
        else if (!r->empty() && (r->r1 != r->r2 || r->c1 != r->c2)) cur_->merges.push_back(*r);
    } else if (cmd == "width" || cmd == "height") {
        const bool w = cmd == "width";
        if (n != 3 || !span(t[1], w, a, b) || !integer(t[2], 0, w ? 0x7fff * 15 : 0x7fff, v)) return bad();
        for (int i = a; i <= b; ++i) {
            auto& m = w ? cur_->col_widths : cur_->row_heights;
            // The maps hold only sizes that differ from the default. Setting the default therefore
            // erases the entry, which also undoes an earlier line: after "width B:D 1700", a
            // default width for C leaves entries for columns 2 and 4.
            if (v == (w ? kDefaultColWidth : kDefaultRowHeight)) m.erase(i);
            else m[i] = v;
        }
    } else if (cmd == "rowhead" || cmd == "colhead") {
        const bool row = cmd == "rowhead";
        // span() is used for its parsing, but a heading text belongs to a single row or column, so
        // "2:4" is refused by a != b.
        if (n != 3 || !t[2].quoted || !span(t[1], !row, a, b) || a != b) return bad();
        auto& m = row ? cur_->row_headings : cur_->col_headings;
        if (t[2].value.empty()) m.erase(a);
        else m[a] = text(t[2].value);
    } else if (cmd == "format") {
        // A number may be defined once per sheet. With no attributes (n == 2) the line still
        // defines a format, the default one.
        if (n < 2 || !integer(t[1], 1, 65535, v) || formats_.count(v)) return bad();
        FormatPatch p;
        if (!format_attrs(t, 2, p)) return false;
        // formats_[v] creates a default CellFormat, and the patch then changes what the line
        // named.
        p.apply_to(formats_[v]);
    } else if (cmd == "style") {
        return style(t);
    } else if (cmd == "nextid") {
        // Allowed once per sheet and only before its first picture, because each picture line
        // checks its id against this value.
        if (n != 2 || !integer(t[1], 1, 1 << 30, v) || has_nextid_ || !ids_.empty()) return bad();
        cur_->next_object_id = v;
        has_nextid_ = true;
    } else if (cmd == "page") {
        return page_attrs(t);
    } else if (cmd == "header" || cmd == "footer" || cmd == "printarea") {
        if (n != 2 || !t[1].quoted) return bad();
        const QString s = text(t[1].value);
        (cmd == "header" ? cur_->page.header : cmd == "footer" ? cur_->page.footer : cur_->print_area) = s;
    } else if (cmd == "break") {
        if (n != 2 || !integer(t[1], 2, kMaxRow, v)) return bad();
        auto& br = cur_->row_breaks;
        // Keeps the breaks sorted and free of duplicates whatever the order in the file: with 10
        // and 30 present, 20 goes in before 30, and a second 20 is dropped.
        auto it = std::lower_bound(br.begin(), br.end(), v);
        if (it == br.end() || *it != v) br.insert(it, v);
    } else if (cmd == "picture") {
        if (n != 7 || !integer(t[1], 1, 1 << 30, v) || ids_.count(v)) return bad();
        // With "nextid 5", picture 4 is accepted and picture 5 refused, so an id handed out later
        // cannot equal a loaded one.
        if (has_nextid_ && v >= cur_->next_object_id)
            return fail(QStringLiteral("picture %1 is not below the sheet's nextid").arg(v));
        Picture p;
        p.id = v;
        double* corners[4] = {&p.anchor.x1, &p.anchor.y1, &p.anchor.x2, &p.anchor.y2};
        for (int i = 0; i < 4; ++i)
            if (t[2 + i].quoted || t[2 + i].has_value || !to_num(t[2 + i].key, *corners[i])
                || !std::isfinite(*corners[i]) || *corners[i] < 0 || *corners[i] > kMaxRow)
                return bad();
        // Base64 may end in '=' padding, which the tokenizer splits off.
        QByteArray b64 = view(t[6].key).toByteArray();
        // For "QQ==" the key is "QQ" and the value "=", so putting one '=' between them restores
        // the text.
        if (t[6].has_value) b64 += '=' + view(t[6].value).toByteArray();
        auto data = QByteArray::fromBase64Encoding(b64, QByteArray::AbortOnBase64DecodingErrors);
        QImage image;
        if (!data || t[6].quoted || !image.loadFromData(*data, "PNG"))
            return fail(QStringLiteral("picture %1 is damaged").arg(v));
        p.image = std::move(image);
        ids_.insert(v);
        // Without a nextid line the counter is raised past the highest id seen: pictures 3, 7 and
        // 5 leave it at 8 or more. Ids end at 1 << 30, so v + 1 fits an int.
        if (!has_nextid_) cur_->next_object_id = std::max(cur_->next_object_id, v + 1);
        cur_->pictures.push_back(std::move(p));
    } else {
        return fail(QStringLiteral("unknown line '%1'").arg(text(cmd)));
    }
    return true;
}

// Has two forms: "style A1:B3 7" gives the cells the format numbered 7 in place of their own,
// while "style A1:B3 bold" changes only the named attributes and keeps the rest of each cell's
// format.
bool VtsReader::style(const std::vector<Token>& t)
{
    const std::size_t n = t.size();
    if (n < 3) return fail(QStringLiteral("bad style line"));
    auto r = range(t[1]);
    if (!r) return false;
    int v = 0;
    // No attribute name starts with a digit, so the first byte tells the forms apart.
    if (n == 3 && !t[2].has_value && !t[2].key.empty() && std::isdigit(static_cast<unsigned char>(t[2].key[0]))) {
        if (!integer(t[2], 1, 65535, v)) return false;
        auto it = formats_.find(v);
        if (it == formats_.end()) return fail(QStringLiteral("format %1 is not defined").arg(v));
        // The file's number is not the sheet's id: intern() supplies the id that the cells store.
        const std::uint16_t id = cur_->intern(it->second);
        for (int c = r->c1; c <= r->c2; ++c) cur_->set_run(c, r->r1, r->r2, id);
        return true;
    }
    FormatPatch p;
    if (!format_attrs(t, 2, p)) return false;
    // Each format the range holds is changed once; a range holds few.
    std::vector<std::pair<std::uint16_t, std::uint16_t>>& done = done_;
    // The pairs hold only for this line's patch, so they must be cleared. The vector is a member
    // so that its memory serves the next style line.
    done.clear();
    for (int c = r->c1; c <= r->c2; ++c)
        cur_->map_runs(c, r->r1, r->r2, [&](std::uint16_t id) {
            // If the first run has format 0 and the patched copy gets id 12, the pair (0, 12)
            // answers later runs of format 0, in the following columns too.
            for (const auto& [from, to] : done)
                if (from == id) return to;
            // Works on a copy, because cells outside the range may still use the old format.
            CellFormat f = cur_->formats[id];
            p.apply_to(f);
            done.emplace_back(id, cur_->intern(f));
            return done.back().second;
        });
    return true;
}

// Searches by the raw bytes, so a known text needs no new conversion. A new one is stored with its
// own copy of the bytes, since s only views the caller's data. The list is kept across sheets.
QString VtsReader::shared_text(std::string_view s)
{
    for (const auto& [bytes, str] : texts_)
        if (vts::view(s) == QByteArrayView(bytes)) return str;
    texts_.emplace_back(vts::view(s).toByteArray(), vts::text(s));
    return texts_.back().second;
}

// Checks what can be known only once the whole file is read. The active sheet counts from 1 and
// must be proved to exist before the picture search below uses it as an index.
bool VtsReader::finish()
{
    if (book.sheets_.empty()) return fail(QStringLiteral("the workbook has no sheet"));
    if (book.active_ < 1 || book.active_ > int(book.sheets_.size()))
        return fail(QStringLiteral("the active sheet %1 does not exist").arg(book.active_));
    // 0 means no current object; any other id must be a picture of the active sheet, not just of
    // some sheet.
    if (book.current_object_ != 0) {
        bool found = false;
        for (const auto& p : book.sheets_[std::size_t(book.active_ - 1)]->pictures)
            found = found || p.id == book.current_object_;
        if (!found) return fail(QStringLiteral("the current object is not a picture of the active sheet"));
    }
    for (auto& s : book.sheets_) s->last_dirty = true;
    return true;
}

// Parses into the reader's own book and moves it over this one only on success, so a refused file
// leaves the workbook unchanged. error and reason may each be null and are written only on
// failure.
bool Workbook::load_from_bytes(const QByteArray& data, QString* error, QString* reason)
{
    VtsReader reader;
    if (!reader.run(data)) {
        if (error) *error = reader.error;
        if (reason) *reason = reader.reason;
        return false;
    }
    *this = std::move(reader.book);
    return true;
}

}  // namespace wb
