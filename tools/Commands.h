// The commands of tngtool, one file each. A command takes its arguments as its row of the
// command table (CommandLine.h) has read them and returns the exit status: Succeeded, or Failed
// once the problem has been told on standard error (see ToolFiles.h). A wrong call (WrongCall)
// is told by the parser, with the usage.
#pragma once

#include "tools/CommandLine.h"

namespace Quillmere {

constexpr int Succeeded = 0;
constexpr int Failed = 1;
constexpr int WrongCall = 2;

int RunNormalize(const Call& call);  // Normalize.cpp
int RunCaptions(const Call& call);   // Captions.cpp
int RunFind(const Call& call);       // Find.cpp
int RunCheck(const Call& call);      // Check.cpp
int RunMap(const Call& call);        // Map.cpp

}  // namespace Quillmere
