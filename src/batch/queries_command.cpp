// quilldoc queries TABLE: the queries saved for a data table in QUERIES.DBF.
// A query is named by its description; of two saved under one description
// the newer counts (it is the one saved last), and deleting it makes the
// older one current again. Deleting marks the row deleted; nothing is packed.
#include <algorithm>
#include <ostream>
#include <vector>

#include "batch/batch_errors.h"
#include "batch/batch_session.h"
#include "batch/commands.h"
#include "batch/selection.h"
#include "batch/terminal_output.h"
#include "forms/form_store.h"
#include "platform/core/code_pages.h"
#include "platform/core/cp437_text.h"
#include "platform/core/text_encoding.h"
#include "query/condition_text.h"

namespace qd::batch {

int runQueries(const ParsedArgs& args, CommandIo& io) {
  if (args.operands.empty()) throw UsageError("missing table");
  if (args.operands.size() < 2) throw UsageError("missing action (list, show or delete)");
  const std::string& action = args.operands[1];
  const TextEncoding enc = encodingOption(args);
  BatchSession session;
  session.openDataTable(args.operands[0], codePageOption(args));
  // Saved queries are in the table's code page, as the screen typed them:
  // a description given is turned into it, a text shown comes out of it.
  const CodePage& page = session.rt().expr.textCodePage();
  auto operand = [&](std::size_t i) { return textInCodePage(args, args.operands[i], page); };
  // On a terminal safe and in its character set; otherwise in the encoding.
  auto shown = [&](std::string_view text) {
    if (!page.isCp437()) {
      const std::string utf8 = page.toUtf8(text);
      if (io.outIsTerminal) return io.charset.utf8 ? utf8 : terminalText(utf8TextToCp437(utf8), io.charset);
      // Without --encoding, UTF-8: code page 437 could not hold the table's letters.
      const bool wantUtf8 = !args.has(kEncodingOption.name) || enc == TextEncoding::Utf8;
      return wantUtf8 ? utf8 : utf8TextToCp437(utf8);
    }
    return io.outIsTerminal ? terminalText(text, io.charset) : encodeText(enc, text);
  };

  if (action == "list") {
    expectOperands(args, 2, "queries TABLE list");
    const std::vector<SavedQuery> rows = liveSavedQueries(session);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const SavedQuery& q = rows[i];
      // Of two saved under one description the newer counts: the older is
      // marked, so a list is not read as two queries of one name.
      const bool superseded =
          std::any_of(rows.begin() + static_cast<std::ptrdiff_t>(i) + 1, rows.end(),
                      [&](const SavedQuery& later) { return descriptionMatches(later.description, q.description); });
      io.out << shown(trimBlanks(q.description)) << '\t' << shown(trimBlanks(q.text))
             << (superseded ? "\t(superseded: a newer query has this description)" : "") << '\n';
    }
    return kExitDone;
  }
  if (action == "show") {
    expectOperands(args, 3, "queries TABLE show DESCRIPTION");
    io.out << shown(trimBlanks(findSavedQuery(session, operand(2)).text)) << '\n';
    return kExitDone;
  }
  if (action == "delete") {
    expectOperands(args, 3, "queries TABLE delete DESCRIPTION");
    const SavedQuery q = findSavedQuery(session, operand(2));
    Table& store = session.openQueryStore(OpenMode::ReadWrite);
    store.goTo(q.recno);
    store.setDeleted(true);
    return kExitDone;
  }
  throw UsageError("unknown action '" + action + "' (list, show or delete)");
}

}  // namespace qd::batch
