// quilldoc print --each TEMPLATE: one file per letter, named from the record
// (printing/name_template.h), its format by its extension (".pdf" a PDF,
// any other text). Every name is made and checked before anything is
// written: two letters that would get the same name (whatever the case of
// its letters, as names are found here), a dBASE table or memo, one of the
// program's own files, a directory or device, or an existing file without
// --force stop the run with nothing written. Each file is written whole
// through the atomic write; missing folders are made.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "batch/commands.h"
#include "platform/core/text_encoding.h"
#include "platform/pdf/page_setup.h"

namespace qd {
class Runtime;
class Table;
}  // namespace qd

namespace qd::batch {

struct LetterFiles {
  std::string_view nameTemplate;                    // UTF-8
  std::string_view form;                            // the form's text
  TextEncoding formEncoding = TextEncoding::Cp437;  // of the library it comes from
  int width = 80;
  TextEncoding encoding = TextEncoding::Cp437;  // of text files
  pdf::PageSetup page;                          // of PDF files
  bool force = false;
  bool dryRun = false;    // list the names only
  bool progress = false;  // a progress bar on io.err
};

// `next` puts the table on the next selected record (false at the end).
// Returns the exit status; failures are thrown (UsageError, CommandFailure).
int writeLetterFiles(Runtime& rt, Table& data, const std::function<bool()>& next, const LetterFiles& run,
                     CommandIo& io);

}  // namespace qd::batch
