// tngtool's file access: "-" stands for standard input or output, and a failure is reported as
// "tngtool: PATH: text".
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

class InOutError;

// Hands the bytes of `path` ("-": standard input) to `consume` chunk by chunk, until the end or
// until `consume` returns false. Throws InOutError.
void ReadInputInChunks(const std::string& path,
                       const std::function<bool(std::string_view)>& consume);

// Writes `bytes` to `path` ("-": standard output); a file is replaced atomically. Throws
// InOutError.
void WriteOutput(const std::string& path, std::string_view bytes);

// How messages name a file: "-" reads "standard input" or "standard output".
std::string InputName(const std::string& path);
std::string OutputName(const std::string& path);

// "tngtool: NAME: text" on `err`, the error's Windows-1252 text shown in UTF-8.
void ReportFileError(std::FILE* err, const std::string& name, const InOutError& error);
