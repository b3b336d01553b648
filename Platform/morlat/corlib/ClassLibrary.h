#pragma once
// The class library of the managed runtime: strings and their services, cultures, number text and
// parsing, composite formatting, StringBuilder, Math, Convert, Regex and the library's exceptions;
// text encodings, streams with their binary and text readers and writers, GUIDs, dates and time
// spans. What reaches the operating system through POSIX and other Debian libraries (files,
// sockets, ciphers, XML, FTP) is a module of its own above this one (Platform/morlat/system).
//
// How managed code reaches it: classes the runtime did not have keep their managed names and are
// managed classes here (System::Globalization::CultureInfo, System::Text::StringBuilder, ...).
// Services of types that are C++ values or runtime classes are static members of a struct with
// the managed name (System::Int32::Parse, System::Double::ToString, System::Char::IsDigit,
// System::Math::Round, System::Convert::ToInt32). String's services are free functions in
// namespace System with the managed names; an instance method takes the string first
// (`s.Split(',')` is `System::Split(s, u',')`, `String.Format(f, a, b)` is
// `System::Format(f, a, b)`). Arguments given as `params object[]` are C++ parameter packs of
// numbers, booleans, characters and references; the array forms exist as well. The library's
// value types (System::Guid, System::DateTime, System::TimeSpan) are C++ structs with the managed
// layout, passed by value and boxed where managed code boxes them; dates read the time from a
// replaceable clock source (ClockSource.h).
//
// Culture-dependent services read the calling thread's current culture (ko-KR unless a thread
// sets another); culture comparison, search and character categories go through ICU, with one
// collator per thread and options. Every service may be called from any attached thread; errors
// raise the managed exceptions the class library documents.
namespace morlat::corlib
{
// Defined beside the hooks the library lends the runtime (ClassLibrary.cpp).
extern const bool g_ClassLibraryHooksInstalled;
} // namespace morlat::corlib

// Every file that uses the library pulls in the file that installs its hooks, so boxed values show
// their text even in a program that never names that file.
[[gnu::used, maybe_unused]] static const bool* const kMorlatClassLibraryLink =
    &morlat::corlib::g_ClassLibraryHooksInstalled;
