// make_demo DIR: creates, when they are missing, the demo files of `make run`
// in DIR: the customer table CUSTOMER.DBF with its memo file CUSTOMER.DBT
// (30 customers with names, two address lines, city, state, amount, due
// date, a paid flag and notes), and a form library FORM.DBF / FORM.DBT
// holding one sample letter with field placeholders, proper-case ones among
// them, and the date, and the saved query OVERDUE in QUERIES.DBF (the
// customers who have not paid by their due date), which the README's
// examples use. Files that exist are left alone, so forms and queries the
// user has saved survive a second `make run`.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/core/errors.h"
#include "platform/table/work_areas.h"
#include "platform/value/dates.h"

namespace {

namespace fs = std::filesystem;
using qd::FieldInfo;
using qd::Value;

// Builds three small dBASE tables from constant data compiled into the program. main() checks for
// each table separately and calls its maker only when the .DBF is absent; each maker creates the
// table from a field list, reopens it for writing and appends its records. Values are matched to
// fields by position, so the field lists and the index numbers in the makers have to change
// together. The tables also depend on each other by name: the letter's placeholders and the saved
// query refer to fields of the customer table.
struct Customer {
  const char* name;
  const char* address1;
  const char* address2;
  const char* city;
  const char* state;
  // Kept as text so that leading zeros survive, as in 02110.
  const char* zip;
  double amount;
  // Calendar parts, turned into one Julian day number when the record is written.
  int dueYear, dueMonth, dueDay;
  bool paid;
  // Goes to the memo field; an empty string stands for a customer without notes.
  const char* notes;
};

// Names and addresses in capitals, as old dBASE data often holds them: the
// sample letter shows them in proper case.
const std::vector<Customer> kCustomers = {
    {"JOHN SMITH", "12 MAPLE STREET", "", "SPRINGFIELD", "IL", "62701", 125.50, 2025, 1, 15, false,
     "Prefers letters to phone calls."},
    {"MARY O'BRIEN", "4 HARBOR VIEW", "APARTMENT 3B", "BOSTON", "MA", "02110", 89.00, 2025, 1, 31, false,
     "Asked for a payment plan in December."},
    {"ROBERT JOHNSON", "77 ELM AVENUE", "", "DAYTON", "OH", "45402", 0.00, 2024, 12, 1, true, ""},
    {"LINDA MARTINEZ", "350 SUNSET BOULEVARD", "SUITE 200", "LOS ANGELES", "CA", "90028", 1240.75, 2025, 2, 10, false,
     "Large order; invoice sent twice."},
    {"JAMES WILSON", "9 OAK LANE", "", "MADISON", "WI", "53703", 310.20, 2025, 1, 20, false, ""},
    {"PATRICIA BROWN", "1500 MAIN STREET", "FLOOR 2", "HOUSTON", "TX", "77002", 45.99, 2025, 3, 1, false,
     "New customer since November."},
    {"MICHAEL DAVIS", "22 RIVER ROAD", "", "ALBANY", "NY", "12207", 560.00, 2024, 11, 30, true, "Paid by cheque."},
    {"BARBARA MILLER", "8 CHURCH STREET", "", "BURLINGTON", "VT", "05401", 75.25, 2025, 1, 5, false, ""},
    {"WILLIAM GARCIA", "410 DESERT DRIVE", "UNIT 12", "PHOENIX", "AZ", "85004", 980.40, 2025, 2, 28, false,
     "Call before delivery."},
    {"ELIZABETH TAYLOR", "3 CASTLE COURT", "", "RICHMOND", "VA", "23219", 150.00, 2025, 1, 12, false, ""},
    {"DAVID ANDERSON", "61 LAKE SHORE DRIVE", "", "CHICAGO", "IL", "60611", 20.00, 2024, 12, 20, true, ""},
    {"SUSAN THOMAS", "905 PINE STREET", "APARTMENT 7", "SEATTLE", "WA", "98101", 430.10, 2025, 2, 14, false,
     "Moved in January; new address confirmed."},
    {"RICHARD JACKSON", "18 MILL ROAD", "", "CONCORD", "NH", "03301", 66.60, 2025, 1, 25, false, ""},
    {"JENNIFER WHITE", "270 BEACH AVENUE", "", "MIAMI", "FL", "33139", 1999.99, 2025, 3, 15, false,
     "Disputes the second invoice."},
    {"CHARLES HARRIS", "5 COLLEGE GREEN", "", "NEW HAVEN", "CT", "06510", 12.50, 2025, 1, 8, false, ""},
    {"MARGARET CLARK", "44 HIGH STREET", "FLAT 1", "PORTLAND", "ME", "04101", 205.00, 2025, 2, 1, true,
     "Paid in full, thank her."},
    {"JOSEPH LEWIS", "1200 CANAL STREET", "", "NEW ORLEANS", "LA", "70112", 340.00, 2025, 1, 30, false, ""},
    {"DOROTHY ROBINSON", "7 ORCHARD WAY", "", "BOISE", "ID", "83702", 88.80, 2025, 2, 20, false, ""},
    {"THOMAS WALKER", "66 STATION ROAD", "BUILDING C", "DENVER", "CO", "80202", 720.00, 2025, 3, 5, false,
     "Prefers e-mail copies as well."},
    {"NANCY YOUNG", "31 BIRCH CIRCLE", "", "OMAHA", "NE", "68102", 15.75, 2025, 1, 18, false, ""},
    {"CHRISTOPHER KING", "800 MARKET STREET", "SUITE 1400", "SAN FRANCISCO", "CA", "94102", 2500.00, 2025, 2, 25, false,
     "Account manager: Linda."},
    {"KAREN WRIGHT", "19 MEADOW LANE", "", "LEXINGTON", "KY", "40507", 99.95, 2025, 1, 22, true, ""},
    {"DANIEL LOPEZ", "2 PLAZA MAYOR", "", "SANTA FE", "NM", "87501", 410.00, 2025, 2, 3, false, ""},
    {"BETTY HILL", "57 SUMMIT AVENUE", "", "ST. PAUL", "MN", "55102", 63.40, 2025, 1, 28, false,
     "Send statements quarterly."},
    {"PAUL SCOTT", "140 BRIDGE STREET", "ROOM 5", "PITTSBURGH", "PA", "15222", 870.25, 2025, 3, 10, false, ""},
    {"SANDRA GREEN", "23 VINE STREET", "", "NASHVILLE", "TN", "37203", 37.00, 2025, 1, 14, false, ""},
    {"MARK ADAMS", "610 CAPITOL WAY", "", "OLYMPIA", "WA", "98501", 150.50, 2025, 2, 12, true, ""},
    {"DONNA BAKER", "11 HARVEST ROAD", "", "DES MOINES", "IA", "50309", 285.00, 2025, 2, 18, false,
     "Farm supply account."},
    {"STEVEN NELSON", "75 GRANITE STREET", "", "MONTPELIER", "VT", "05602", 54.30, 2025, 1, 9, false, ""},
    {"CAROL CARTER", "430 PEACHTREE STREET", "SUITE 9", "ATLANTA", "GA", "30308", 1120.00, 2025, 3, 20, false,
     "Long-standing customer since 1989."},
};

// Each entry gives name, type letter, width and decimals. The order is a contract with
// makeCustomers(), which addresses the fields as 0 to 9, so inserting a field in the middle shifts
// the later indexes. Renaming one also affects the sample letter and the OVERDUE query, which use
// these names. The memo field's width of 10 is the size of the block reference in the record; the
// text itself lives in the .DBT file.
const std::vector<FieldInfo> kCustomerFields = {
    {"NAME", 'C', 30, 0, 0}, {"ADDRESS1", 'C', 30, 0, 0}, {"ADDRESS2", 'C', 30, 0, 0}, {"CITY", 'C', 20, 0, 0},
    {"STATE", 'C', 2, 0, 0}, {"ZIP", 'C', 10, 0, 0},      {"AMOUNT", 'N', 10, 2, 0},   {"DUE_DATE", 'D', 8, 0, 0},
    {"PAID", 'L', 1, 0, 0},  {"NOTES", 'M', 10, 0, 0},
};

// The form library's layout, as the program's table builder makes it.
const std::vector<FieldInfo> kFormFields = {{"DESCRIPT", 'C', 50, 0, 0}, {"MEMO_ORIG", 'M', 10, 0, 0}};

// The sample letter: « » mark a placeholder, ▌ asks for proper case.
const char kSampleLetter[] =
    "\xAE"
    "DTOC(date())"
    "\xAF\r\n"
    "\r\n"
    "\xAE\xDD"
    "NAME"
    "\xAF\r\n"
    "\xAE\xDD"
    "ADDRESS1"
    "\xAF\r\n"
    "\xAE\xDD"
    "ADDRESS2"
    "\xAF\r\n"
    "\xAE\xDD"
    "CITY"
    "\xAF, \xAE"
    "STATE"
    "\xAF  \xAE"
    "ZIP"
    "\xAF\r\n"
    "\r\n"
    "Dear \xAE\xDD"
    "NAME"
    "\xAF,\r\n"
    "\r\n"
    "Our records show an open balance of $\xAE"
    "AMOUNT"
    "\xAF on your account, which was due "
    "on \xAE"
    "DTOC(DUE_DATE)"
    "\xAF. If you have already sent your payment, please accept our "
    "thanks and disregard this letter.\r\n"
    "\r\n"
    "Otherwise we would be grateful to receive it within the next two weeks. Do call us if you "
    "have any questions about your account.\r\n"
    "\r\n"
    "Yours sincerely,\r\n"
    "\r\n"
    "\r\n"
    "Accounts Department\r\n";

// The query store's layout, as the query builder makes it, and the query
// OVERDUE in the builder's own form.
const std::vector<FieldInfo> kQueryFields = {
    {"DBF", 'C', 12, 0, 0}, {"DES", 'C', 30, 0, 0}, {"FQUERY", 'C', 220, 0, 0}};
// The comparison is strict, so a customer whose due date is today does not match yet. An unpaid
// record due on 15 January 2025 matches from 16 January on, while a paid one is left out whatever
// its date. The text must fit the 220 characters of FQUERY.
const char kOverdueQuery[] = "(!PAID).AND.(DUE_DATE<DATE())";

// The error_code overload reports a failed lookup through ec instead of throwing. The result is
// then false, the same as for a file that is not there.
bool present(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

void makeCustomers(const fs::path& dir) {
  const std::string path = (dir / "CUSTOMER.DBF").string();
  // Writes the table with its layout but no records; the records are added through the separate
  // read-write open that follows.
  qd::Table::create(path, kCustomerFields);
  auto t = qd::Table::open(path, qd::OpenMode::ReadWrite);
  // Records are appended in list order, so the first entry becomes the first record.
  for (const Customer& c : kCustomers) {
    // The numbers are zero-based positions in kCustomerFields, 0 for NAME up to 9 for NOTES. The
    // width and decimals given for the amount, 10 and 2, repeat those of the AMOUNT field and
    // should be changed with it.
    const std::vector<std::pair<int, Value>> values = {
        {0, Value::chr(c.name)},          {1, Value::chr(c.address1)},
        {2, Value::chr(c.address2)},      {3, Value::chr(c.city)},
        {4, Value::chr(c.state)},         {5, Value::chr(c.zip)},
        {6, Value::num(c.amount, 10, 2)}, {7, Value::date(qd::julianDay(c.dueYear, c.dueMonth, c.dueDay))},
        {8, Value::logic(c.paid)},        {9, Value::memo(c.notes)},
    };
    t->append(values);
  }
}

void makeForms(const fs::path& dir) {
  const std::string path = (dir / "FORM.DBF").string();
  qd::Table::create(path, kFormFields);
  auto t = qd::Table::open(path, qd::OpenMode::ReadWrite);
  std::string description = "PAYMENT REMINDER";
  // Pads the 16 characters with 34 blanks to the full width of DESCRIPT. The 50 has to follow the
  // width in kFormFields.
  description.resize(50, ' ');
  t->append({{0, Value::chr(description)}, {1, Value::memo(kSampleLetter)}});
}

void makeQueries(const fs::path& dir) {
  const std::string path = (dir / "QUERIES.DBF").string();
  qd::Table::create(path, kQueryFields);
  auto t = qd::Table::open(path, qd::OpenMode::ReadWrite);
  // Brings a text to exactly the field's width: shorter ones get trailing blanks, longer ones are
  // cut without notice. CUSTOMER gets 4 blanks to reach 12. A query beyond 220 characters would
  // lose its end and no longer be a complete expression.
  auto padded = [](std::string text, std::size_t width) {
    text.resize(width, ' ');
    return Value::chr(std::move(text));
  };
  // The widths 12, 30 and 220 repeat those in kQueryFields and must stay equal to them. The first
  // value names the table the query belongs to, without its extension.
  t->append({{0, padded("CUSTOMER", 12)}, {1, padded("OVERDUE", 30)}, {2, padded(kOverdueQuery, 220)}});
}

}  // namespace

// Exit status is 2 for a wrong argument count, 1 when creating something failed and 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_demo DIR\n";
    return 2;
  }
  const fs::path dir(argv[1]);
  try {
    // Makes missing parent directories as well, and accepts a directory that already exists. It
    // has to come before the makers, which create their files inside it.
    fs::create_directories(dir);
    // The three checks are independent, so removing one .DBF and running again rebuilds just that
    // table. The .DBF alone decides; the memo file is not looked at.
    if (!present(dir / "CUSTOMER.DBF")) {
      makeCustomers(dir);
      // Printed after the maker has returned, so a maker that throws leaves no message claiming
      // success.
      std::cout << "make_demo: created " << (dir / "CUSTOMER.DBF").string() << " and CUSTOMER.DBT ("
                << kCustomers.size() << " customers)\n";
    }
    if (!present(dir / "FORM.DBF")) {
      makeForms(dir);
      std::cout << "make_demo: created " << (dir / "FORM.DBF").string() << " and FORM.DBT (1 sample letter)\n";
    }
    if (!present(dir / "QUERIES.DBF")) {
      makeQueries(dir);
      std::cout << "make_demo: created " << (dir / "QUERIES.DBF").string() << " (the query OVERDUE)\n";
    }
  } catch (const qd::RuntimeError& e) {
    // Handlers are tried in order, so the toolkit's own error comes first and reports through
    // message().
    std::cerr << "make_demo: " << e.message() << '\n';
    return 1;
  } catch (const std::exception& e) {
    // Takes the standard library's exceptions, among them the filesystem_error that
    // create_directories throws when it fails.
    std::cerr << "make_demo: " << e.what() << '\n';
    return 1;
  }
  // Also reached when all three tables were already there; the run then prints nothing and still
  // counts as a success.
  return 0;
}
