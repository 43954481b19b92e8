// The commands of tngtool, one file each. A command takes the arguments after its name and
// returns the exit status: Succeeded, Failed once the problem has been told on standard error
// (see ToolFiles.h), or WrongCall, on which tngtool prints its usage.
#pragma once

#include <string>
#include <vector>

namespace Quillmere {

using Arguments = std::vector<std::string>;

constexpr int Succeeded = 0;
constexpr int Failed = 1;
constexpr int WrongCall = 2;

int RunNormalize(const Arguments& arguments);  // Normalize.cpp
int RunCaptions(const Arguments& arguments);   // Captions.cpp
int RunFind(const Arguments& arguments);       // Find.cpp
int RunCheck(const Arguments& arguments);      // Check.cpp
int RunMap(const Arguments& arguments);        // Map.cpp

}  // namespace Quillmere
