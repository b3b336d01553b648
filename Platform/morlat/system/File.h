#pragma once
// System.IO.File: whole-file reads and writes and the file-backed text readers and writers,
// straight on POSIX. Text is written as UTF-8 without a byte-order mark; text is read as UTF-8
// unless a byte-order mark names another encoding. Paths are the caller's, relative to the
// process's working folder when not rooted. Failures raise the library's file exceptions.
#include <cstdint>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/StreamReader.h"
#include "Platform/morlat/corlib/StreamWriter.h"
#include "Platform/morlat/system/FileStream.h"
#include "Platform/morlat/system/SystemLibrary.h"

namespace System::IO
{

struct File
{
    // True only for an existing file (not a folder); false for null, bad or unreachable paths.
    static bool Exists(morlat::Ref<String> path);
    // A missing file is no error; a missing folder on the way is DirectoryNotFoundException.
    static void Delete(morlat::Ref<String> path);

    static morlat::Ref<morlat::Array<uint8_t>> ReadAllBytes(morlat::Ref<String> path);
    static void WriteAllBytes(morlat::Ref<String> path, morlat::Ref<morlat::Array<uint8_t>> bytes);
    static morlat::Ref<String> ReadAllText(morlat::Ref<String> path);
    // Creates or replaces the file; null text writes an empty file.
    static void WriteAllText(morlat::Ref<String> path, morlat::Ref<String> contents);
    static void AppendAllText(morlat::Ref<String> path, morlat::Ref<String> contents);

    // Creates or truncates the file, open for reading and writing.
    static morlat::Ref<FileStream> Create(morlat::Ref<String> path);
    static morlat::Ref<StreamReader> OpenText(morlat::Ref<String> path);
    static morlat::Ref<StreamWriter> CreateText(morlat::Ref<String> path);
    // Writes after the end of an existing file, or creates it.
    static morlat::Ref<StreamWriter> AppendText(morlat::Ref<String> path);
};

} // namespace System::IO
