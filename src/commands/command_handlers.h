// The command handlers, by family. Each takes the current line and the run context.
#pragma once

#include "interpreter/records.h"

namespace kvs {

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

// Settings.
void SetErrorMode(LineRecord& line, RunContext& ctx);
void SetLocalVariables(LineRecord& line, RunContext& ctx);

} // namespace kvs
