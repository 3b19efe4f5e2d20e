// The command handlers, by family. Each takes the current line and the run context.
#pragma once

#include "runtime/kvs.h"

#include <cmath>

namespace kvs {

class Kvs;
struct VariableLookupCache;

// The verb table and the setting table in their registration order.
void RegisterCommands(CommandTable& table);
void RegisterSettings(SettingTable& table);

// Helpers shared by the handler families.
// A particle list from literals.
QStringList Particles(std::initializer_list<const char16_t*> list);
// The numeric value of a variable (an empty or unknown one counts as 0).
double VariableNumber(Kvs& kvs, const QString& name, VariableLookupCache& cache);
// Adds delta to the number of a variable (created when it does not exist); the number
// before. A sum too large for a number is the overflow (error 90, as a function reports it)
// and leaves the variable as it was, as a failing step of arithmetic leaves its left operand.
double AddToNumberSlowly(Kvs& kvs, const QString& name, double delta, VariableLookupCache& cache);
inline double AddToNumber(Kvs& kvs, const QString& name, double delta, VariableLookupCache& cache) {
    // A variable found where it was last found, holding a number: changed in place.
    if (Variable* v = kvs.RememberedVariable(cache)) [[likely]]
        if (const auto before = v->Number()) {
            const double after = *before + delta;
            if (std::isfinite(after)) [[likely]] {
                v->SetNumber(after);
                return *before;
            }
        }
    return AddToNumberSlowly(kvs, name, delta, cache);
}
// Stores a number into a variable (created when it does not exist).
void StoreNumber(Kvs& kvs, const QString& name, double value, VariableLookupCache& cache);

// Display, input and waiting.
void CmdShow(LineRecord& line, RunContext& ctx);
void CmdWait(LineRecord& line, RunContext& ctx);
void CmdYield(LineRecord& line, RunContext& ctx);

// Control flow, running and ending.
void CmdLoop(LineRecord& line, RunContext& ctx);
void CmdBranch(LineRecord& line, RunContext& ctx);
void CmdJump(LineRecord& line, RunContext& ctx);
void CmdLeave(LineRecord& line, RunContext& ctx);
void CmdEnd(LineRecord& line, RunContext& ctx);
void CmdWaitForEvents(LineRecord& line, RunContext& ctx);
void CmdRunFile(LineRecord& line, RunContext& ctx);
void CmdReference(LineRecord& line, RunContext& ctx);

// Variables and dictionaries.
void CmdPut(LineRecord& line, RunContext& ctx);
void CmdAdd(LineRecord& line, RunContext& ctx);
void CmdSubtract(LineRecord& line, RunContext& ctx);
void CmdCalculate(LineRecord& line, RunContext& ctx);
void CmdSwap(LineRecord& line, RunContext& ctx);
void CmdDictionarySave(LineRecord& line, RunContext& ctx);
void CmdDictionaryInit(LineRecord& line, RunContext& ctx);

// Sorting a list or table.
void CmdSort(LineRecord& line, RunContext& ctx);

// Objects, the task-tray icon and key sending.
void CmdCreate(LineRecord& line, RunContext& ctx);
void CmdUse(LineRecord& line, RunContext& ctx);
void CmdChange(LineRecord& line, RunContext& ctx);
void CmdAbout(LineRecord& line, RunContext& ctx);
void CmdEndAbout(LineRecord& line, RunContext& ctx);
void CmdHide(LineRecord& line, RunContext& ctx);
void CmdClose(LineRecord& line, RunContext& ctx);
void CmdKeepOpen(LineRecord& line, RunContext& ctx);
void CmdAddItems(LineRecord& line, RunContext& ctx);
void CmdRemove(LineRecord& line, RunContext& ctx);
void CmdSendKeys(LineRecord& line, RunContext& ctx);
void CmdSendRawKeys(LineRecord& line, RunContext& ctx);
void CmdReport(LineRecord& line, RunContext& ctx);

// Encoded data.
void CmdRestore(LineRecord& line, RunContext& ctx);

// Files and folders.
void CmdCopy(LineRecord& line, RunContext& ctx);
void CmdMove(LineRecord& line, RunContext& ctx);
void CmdRename(LineRecord& line, RunContext& ctx);
void CmdDelete(LineRecord& line, RunContext& ctx);
void CmdSetAttributes(LineRecord& line, RunContext& ctx);
void CmdSave(LineRecord& line, RunContext& ctx);
void CmdAppendSave(LineRecord& line, RunContext& ctx);
void CmdBackup(LineRecord& line, RunContext& ctx);
// The file forms of "作れ": a folder (the text after "フォルダ", evaluated), and a shortcut
// when the を phrase begins with "ショートカット" (false when it does not).
void CreateFolder(Kvs& kvs, const QString& pathText);
bool CreateShortcut(LineRecord& line, Kvs& kvs);

// Pattern matching.
void CmdPatternSearch(LineRecord& line, RunContext& ctx);
void CmdPatternSubmatch(LineRecord& line, RunContext& ctx);

// The registry, settings files and file types.
void CmdSetting(LineRecord& line, RunContext& ctx);
void CmdAssociate(LineRecord& line, RunContext& ctx);
// The forms of "削除" for these: a を phrase (raw) beginning with "レジストリの" (a registry
// key; the に phrase "完全" deletes its subkeys too) or "設定ファイルの" (a key or section of
// the settings file), or ending with "関連付け" / "関連づけ" (a file type). False, and
// nothing done, when the phrase is none of these.
bool DeleteStoredItem(Kvs& kvs, const QString& object, const QString& mode);

// Settings.
void SetSettingsFile(LineRecord& line, RunContext& ctx);
void SetPressedKey(LineRecord& line, RunContext& ctx);
void SetProgress(LineRecord& line, RunContext& ctx);
void SetErrorMode(LineRecord& line, RunContext& ctx);
void SetLocalVariables(LineRecord& line, RunContext& ctx);

} // namespace kvs
