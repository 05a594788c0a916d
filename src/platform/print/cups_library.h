// libcups, loaded when a CUPS printer is first used rather than linked into
// the program: a batch command or a run that prints to a file or a device
// never maps it (nor the thirty-odd libraries it brings: TLS, Kerberos,
// Avahi, ...). The functions the CUPS sink calls, by their own names.
#pragma once

#include <cups/cups.h>

namespace qd::print {

struct CupsLibrary {
  decltype(&::cupsServer) cupsServer;
  decltype(&::ippPort) ippPort;
  decltype(&::cupsEncryption) cupsEncryption;
  decltype(&::httpConnect2) httpConnect2;
  decltype(&::httpClose) httpClose;
  decltype(&::cupsSetPasswordCB2) cupsSetPasswordCB2;
  decltype(&::cupsGetNamedDest) cupsGetNamedDest;
  decltype(&::cupsGetOption) cupsGetOption;
  decltype(&::cupsFreeDests) cupsFreeDests;
  decltype(&::cupsCreateJob) cupsCreateJob;
  decltype(&::cupsStartDocument) cupsStartDocument;
  decltype(&::cupsWriteRequestData) cupsWriteRequestData;
  decltype(&::cupsFinishDocument) cupsFinishDocument;
  decltype(&::cupsCancelJob2) cupsCancelJob2;
  decltype(&::cupsLastError) cupsLastError;
};

// The library, loaded at the first call (once, whatever the thread);
// nullptr when it is not installed or lacks a function (the printer then
// is never ready).
const CupsLibrary* cupsLibrary() noexcept;

}  // namespace qd::print
