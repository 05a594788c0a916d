// The entry of the mail part (parts/mail_part.cpp), built apart from the
// program and loaded by quilldoc mail when it sends: libcurl and what it
// brings (TLS, Kerberos, LDAP, ssh) are mapped by no other run.
#pragma once

#include "mail/smtp_sender.h"

extern "C" {
// A sender for the settings; throws std::runtime_error when libcurl cannot
// start. The caller owns it.
qd::mail::SmtpSender* quilldoc_open_smtp(const qd::mail::SmtpSettings* settings);
}

namespace qd {

inline constexpr const char* kMailPartFile = "quilldoc-mail.so";
inline constexpr const char* kMailPartEntry = "quilldoc_open_smtp";

}  // namespace qd
