// The resource tables of the program as data. Lookups go through the interpreter's
// resource cache (LookupResource); this header only exposes the raw rows.
#pragma once

#include <span>
#include <string_view>

namespace kvs::res {

struct ResourceRow {
    std::u16string_view key;
    std::u16string_view value;
};

struct ResourceTableData {
    int number;
    std::span<const ResourceRow> rows;
};

// Every table, ascending by number.
std::span<const ResourceTableData> AllTables();

// Table numbers used by name in the code.
inline constexpr int kNoteNames = 104;
inline constexpr int kDriveInfoNames = 105;
inline constexpr int kMessages = 106;
inline constexpr int kMessageBoxStyles = 201;
inline constexpr int kArchiveSwitches = 202;
inline constexpr int kProgramAliases = 203;
inline constexpr int kFileAttributes = 204;
inline constexpr int kAnswerWords = 205;
inline constexpr int kColourNames = 206;
inline constexpr int kMousePointers = 207;
inline constexpr int kColourDialogFlags = 208;
inline constexpr int kFontDialogFlags = 209;
inline constexpr int kFileDialogFlags = 210;
inline constexpr int kPluginAliases = 211;

} // namespace kvs::res
