#pragma once

#include "platform/registry/RegistryHive.h"

#include <string>
#include <string_view>

// The REGEDIT4 text form of a hive, as regedit exports and imports it:
//
//   REGEDIT4
//
//   [Software\Veltrami\Network]
//   "HTTPAccept"="text/html"          text (REG_SZ); \\ and \" are the only escapes
//   @="default value"                 the key's unnamed value
//   "Count"=dword:0000000a            REG_DWORD
//   "Raw"=hex:01,02,ff                REG_BINARY
//   "Path"=hex(2):25,54,4d,50,25,00   any other type by number; REG_EXPAND_SZ holds the bytes of
//                                     the 8-bit text and its terminating NUL, as in REGEDIT4
//
// Byte lists may continue on the next line after a trailing backslash. Section names may carry a
// leading "HKEY_LOCAL_MACHINE\", so a machine export imports as it is; other roots are refused.
// Blank lines and lines starting with ";" are skipped. Lines end at LF, a CR before it is dropped.
namespace tidemark {

// Raises ERegistryException naming `sourceName` and the line of the first thing it cannot read.
RegistryHive parseRegedit4(std::string_view text, const std::string& sourceName);

// Text values that the quoted form cannot carry (a NUL inside, no terminating NUL, a line break)
// are written as "hex(1):" so that parsing the result gives the same hive back.
std::string formatRegedit4(const RegistryHive& hive);

} // namespace tidemark
