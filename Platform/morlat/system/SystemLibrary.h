#pragma once
// The part of the class library that reaches the operating system, built over the class library
// (Platform/morlat/corlib) and on POSIX and Debian libraries: files, folders, paths and file
// streams (POSIX, straight, not through the engine's file system); the stopwatch
// (CLOCK_MONOTONIC, with a source tests replace); URIs; TCP clients, sockets, network streams and
// name resolution (POSIX sockets, connects begun on the runtime's worker pool); AES and strong
// random bytes (OpenSSL's libcrypto); XML documents (parsed by libxml2 with network, DTD and
// entity loading off, written by our own writer); and FTP requests (libcurl).
//
// Its classes keep their managed names and images ("mscorlib", "System", "System.Xml") as the
// class library assigns them, and follow the class library's conventions (ClassLibrary.h). The
// module registers its classes with the runtime itself, after the class library's, so lookups by
// name find them from start-up. Native helpers live in namespace morlat::system. Each class says
// which threads may use it; errors raise the managed exceptions the class library documents.
namespace morlat::system
{
// Defined beside the module's class registration (SystemLibrary.cpp).
extern const bool g_SystemLibraryRegistered;
} // namespace morlat::system

// Every file that uses the module pulls in its registration, so a program that names only one of
// its classes still finds all of them by name.
[[gnu::used, maybe_unused]] static const bool* const kMorlatSystemLibraryLink =
    &morlat::system::g_SystemLibraryRegistered;
