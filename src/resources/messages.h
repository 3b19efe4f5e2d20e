// The message catalogue: every message the interpreter reports or shows, by symbolic id.
// A message has the number it is reported under and a text: the message table's (resource
// table 106) for messages of the table, else the catalogue's own row (messages.cpp).
// Texts keep the table's marks: "\n" (a backslash and "n") is a line break when the message
// is reported, "%1" the report's replacement; "%1", "%2"... of a message that its reporter
// fills in itself are replaced by Filled.
#pragma once

#include <QString>
#include <QStringView>

#include <initializer_list>

namespace kvs::msg {

enum class Id : quint16 {
    // The message table, by number.
    kUnknownCommand,            // 1
    kIfSyntax,                  // 2
    kConditionUnreadable,       // 3
    kFunctionNumberInvalid,     // 4
    kNegativeNumber,            // 5
    kNoSuchFunctionOrArray,     // 6
    kMissingBlank,              // 7
    kNumberInvalid,             // 8
    kNoSuchRow,                 // 9
    kNoSuchColumn,              // 10
    kNumberTooLarge,            // 11
    kAssignToCommand,           // 12
    kTooFewSeparators,          // 21
    kMissingQuotes,             // 22
    kMissingCloseParenthesis,   // 23
    kMissingIfEnd,              // 24
    kMissingDictionaryVariable, // 25
    kRegistryWriteFailed,       // 26
    kInputMethodRequired,       // 27
    kRegexUnavailable,          // 28
    kNoSuchLabel,               // 29
    kRegistryDeleteFailed,      // 30
    kNumberOutOfRange,          // 31
    kKeyInvalid,                // 32
    kAssignToFunction,          // 33
    kMissingFunctionArguments,  // 34
    kMissingCommandArguments,   // 35
    kMissingCommandNumber,      // 36
    kNegativeIndex,             // 37
    kRegexInvalid,              // 38
    kSettingsFileWriteFailed,   // 39
    kSpecify,                   // 40
    kSpecifyCorrectly,          // 41
    kMissingBranchEnd,          // 42
    kUnknownError,              // 999
    kObjectToRemoveInvalid,     // 101
    kNoSuchSetting,             // 102
    kNoSuchObjectKind,          // 103
    kNoSuchObject,              // 104
    kObjectNotGiven,            // 105
    kNotSelectable,             // 106
    kMissingPanelNumber,        // 107
    kNoSuchItem,                // 108
    kSettingWriteOnly,          // 109
    kSettingReadOnly,           // 110
    kAlreadyAdded,              // 111
    kNotFound,                  // 201
    kFolderInvalidOrReadOnly,   // 202
    kFileNotSaved,              // 203
    kFileNotFoundUnquoted,      // 204
    kArchiveKindUnsupported,    // 205
    kArchiveKindUnknown,        // 206
    kCompressionFailed,         // 207
    kExtractionFailed,          // 208
    kNotAProgram,               // 209
    kCannotOpen,                // 210
    kFolderNameInvalid,         // 211
    kShortcutFailed,            // 212
    kPrintFailed,               // 301
    kNotPrintable,              // 302
    kPrinterNumberInvalid,      // 303
    kMp3LibraryMissing,         // 401
    kMp3PlaybackError,          // 402
    kMp3SettingFailed,          // 403
    kMediaUnsupported,          // 404
    kMciError,                  // 499
    kMissingSaveTarget,         // 501
    kPngReadFailed,             // 502
    kNoSuchLibrary,             // 601
    kNoSuchLibraryRoutine,      // 602
    kPluginUnavailable,         // 603
    kLibraryCallFailed,         // 604
    kDeclaredBuiltInName,       // 605
    kNoSuchPlugin,              // 606
    kNotAPlugin,                // 607
    kPluginNotAControl,         // 608
    kFtpConnectFailed,          // 701
    kFtpUploadFailed,           // 702
    kDownloadFailed,            // 703
    kServerConnectFailed,       // 801
    kNoSuchContent,             // 802
    kRequestFailed,             // 803
    kNoDisplay,                 // 901
    kProtected,                 // 99
    // The catalogue's own messages.
    kOutOfMemory,                // 7
    kStackExhausted,             // 28
    kCommentNotClosed,           // 999
    kCloseParenthesesMissing,    // 0
    kOpenParenthesesMissing,     // 0
    kNameHasForbiddenCharacters, // 999: %1 what is named, %2 the name
    kProcedureParametersInvalid, // 99
    kCommandTakesNoArguments,    // 999
    kFunctionTakesNoArguments,   // 999
    kVariableHoldsNothing,       // 0
    kProtectionSettingsBroken,   // 0
    kConfirmSystemCommand,       // a question: %1 the statement
    kEmptyDictionaryKey,         // 999
    kTooManyDigits,              // 90
    kIfOrLoopSyntax,             // 91
    kAlreadyDeclared,            // 299: %1 the name
    kNoSuchProgram,              // 999: %1 the window title
    kNoSuchVariableOrObject,     // 40
    kNoScreenForKeys,            // a reason, reported with kUnknownError
    kAttachedFilesNotExtracted,  // shown before running a standalone program
    kAttachedSizeUnreadable,     // the same
    kProgramDataDamaged,         // the same
    kAttachedFileNotWritten,     // the same: %1 the file
    kAskForProgramFile,          // a prompt
    kNoSubmatchGroup,            // 28
    kAddressInvalid,             // 90
    // The object layer's.
    kPronounThatUnclear,      // 999
    kPronounThisUnclear,      // 999
    kAboutNotInUse,           // 999
    kContentTooLarge,         // 999
    kShapedWindowNotJpeg,     // 999
    kTimerIntervalOverMinute, // 999
    kIntervalInvalid,         // 999
    // The text functions'.
    kContentMustBeVariable, // 999
    // Why keys could not be sent: reasons, reported with kUnknownError.
    kNoXDisplay,
    kKeyGroupNotOpened,
    kKeyModifierWithoutKey,
    kKeyGroupNotClosed,
    kKeyBraceNotOpened,
    kKeyBraceNotClosed,
    kCharacterNotTypable, // %1 the character's code, 4 hexadecimal digits
    kKeyCountNotNumber,   // %1 what the braces hold
    kNoSuchKeyName,       // %1 the name
    kNoXTest,
    kKeyboardMapUnreadable,
    kNoSpareKey,
    kNoModifierKeys,
    kNoCp932Converter,
    kNoFocusedWindow,
    kNoSuchWindow, // %1 the window title
    // Lists and tables.
    kDifferentDirections, // 8
    kColumnNumberInvalid, // 99
    // Registry and settings files.
    kSettingInfoMissing,       // 90
    kRegistryKeyAffectsSystem, // 0: %1 the key
    kRegistryReadFailed,       // 26: %1 the root
    // Files and folders.
    kWriteSoonBeforeVerb, // 0: %1 the verb text
    kByteListInvalid,     // 90
    kAttributeToGet,      // 0
    kConfirmReplace,      // a question: %1 the file
    kSystemCause,         // 999: %1 what failed and the cause the system gave
    kTextNotInCodePage,   // a reason, reported with kFileNotSaved: %1 the character
    kNoDisplayHint,       // a line added to kNoDisplay
    kCount
};
using enum Id;

// The number a message is reported under (0: none).
int Number(Id id);
// The text as the catalogue keeps it.
QString Text(Id id);
// The text with "%1", "%2"... replaced by the inserts in order, in one pass.
QString Filled(Id id, std::initializer_list<QStringView> inserts);

} // namespace kvs::msg
