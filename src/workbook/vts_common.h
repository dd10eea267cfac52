/*
 * Turns alignment and border values into the words a .vts file uses for them, and computes the
 * checksum that the reader compares with the one on the end line.
 */
#pragma once
// Names and checksum shared by the .vts reader and writer.
#include "workbook/workbook.h"

#include <QByteArray>
#include <cstdint>

namespace wb::vts {

// VtsReader::run() accepts this exact number and refuses both older and newer files.
constexpr int kVersion = 1;

// FNV-1a 64 of the bytes, as 16 lower-case hex digits.
inline QByteArray checksum(const char* p, qsizetype n)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (qsizetype i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(p[i]);
        h *= 0x100000001b3ull;
    }
    // number() drops leading zeros, and check_sum() compares the digits as text, so a short value
    // is padded to 16.
    return QByteArray::number(qulonglong(h), 16).rightJustified(16, '0');
}

inline const char* halign_name(HAlign a)
{
    switch (a) {
    case HAlign::Left: return "left";
    case HAlign::Center: return "center";
    case HAlign::Right: return "right";
    default: return "general";
    }
}

inline const char* valign_name(VAlign a)
{
    switch (a) {
    case VAlign::Center: return "center";
    case VAlign::Top: return "top";
    default: return "bottom";
    }
}

inline const char* border_name(Border b)
{
    switch (b) {
    case Border::Thin: return "thin";
    case Border::Medium: return "medium";
    case Border::Thick: return "thick";
    case Border::Dotted: return "dotted";
    case Border::Double: return "double";
    default: return "none";
    }
}

}  // namespace wb::vts
