#!/usr/bin/python3
# An SMTP server on 127.0.0.1 for the mail tests (python3-aiosmtpd): it
# listens on a port the kernel picks and prints it as its first line, then
# writes one JSON line per message received to --out, decoded by Python's
# own email package (an independent reader of the headers, encoded words,
# folding, quoted-printable and attachments), with the time it came in.
#
#   smtp_test_server.py --out FILE [--tls CERT KEY [--implicit-tls]] [--auth USER:PASSWORD]
#                       [--defer N] [--refuse ADDRESS] [--delay SECONDS]
#                       [--hang-up-on ADDRESS]
import argparse
import asyncio
import base64
import email
import email.policy
import json
import os
import ssl
import sys
import time

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--out", required=True)
    p.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    p.add_argument("--implicit-tls", action="store_true", help="TLS from the start (smtps) instead of STARTTLS")
    p.add_argument("--auth")
    p.add_argument("--defer", type=int, default=0, help="answer 451 to the first N messages' text")
    p.add_argument("--refuse", action="append", default=[], help="answer 550 to this recipient")
    p.add_argument("--delay", type=float, default=0.0, help="seconds before each message is accepted")
    p.add_argument("--hang-up-on", action="append", default=[],
                   help="for a message to this recipient, close the connection once its text is in, unanswered")
    return p.parse_args()


class Handler:
    def __init__(self, args):
        self.args = args
        self.deferred = 0
        self.out = open(args.out, "a", encoding="utf-8")

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        # When the message's transaction began: what a client's pacing shapes.
        session.mail_time = time.monotonic()
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in self.args.refuse:
            return "550 5.1.1 <%s>: no such user here" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.deferred < self.args.defer:
            self.deferred += 1
            return "451 4.3.0 please try again later"
        if self.args.delay:
            await asyncio.sleep(self.args.delay)
        if any(r in self.args.hang_up_on for r in envelope.rcpt_tos):
            server.transport.abort()
            return "421 4.3.0 gone"  # never reaches the client
        raw = envelope.original_content or envelope.content
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        text = msg.get_body(preferencelist=("plain",))
        attachments = []
        for part in msg.iter_attachments():
            data = part.get_payload(decode=True) or b""
            attachments.append({"name": part.get_filename(), "type": part.get_content_type(),
                                "size": len(data), "base64": base64.b64encode(data).decode()})
        lines = raw.split(b"\r\n")
        header_end = lines.index(b"") if b"" in lines else len(lines)
        entry = {
            "time": time.monotonic(),
            "mail_time": getattr(session, "mail_time", None),
            "mail_from": envelope.mail_from,
            "rcpt": envelope.rcpt_tos,
            "tls": session.ssl is not None or self.args.implicit_tls,
            "auth": session.authenticated,
            "from": str(msg["From"]), "to": str(msg["To"]), "cc": str(msg.get("Cc", "")),
            "reply_to": str(msg.get("Reply-To", "")),
            "subject": str(msg["Subject"]), "date": str(msg["Date"]), "message_id": str(msg["Message-ID"]),
            "mime_version": str(msg.get("MIME-Version", "")),
            "defects": [type(d).__name__ for d in msg.defects],
            "body": text.get_content() if text is not None else None,
            "body_charset": text.get_content_charset() if text is not None else None,
            "attachments": attachments,
            "longest_header_line": max((len(l) for l in lines[:header_end]), default=0),
            "longest_line": max((len(l) for l in lines), default=0),
            "raw_headers": b"\r\n".join(lines[:header_end]).decode("ascii", "replace"),
        }
        self.out.write(json.dumps(entry) + "\n")
        self.out.flush()
        os.fsync(self.out.fileno())
        return "250 2.0.0 accepted"


def main():
    args = parse_args()
    handler = Handler(args)
    kwargs = {}
    server_tls = None
    if args.tls:
        ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ctx.load_cert_chain(args.tls[0], args.tls[1])
        if args.implicit_tls:
            server_tls = ctx
        else:
            kwargs.update(tls_context=ctx, require_starttls=True)
    if args.auth:
        user, password = args.auth.split(":", 1)

        def authenticator(server, session, envelope, mechanism, auth_data):
            ok = isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user \
                and auth_data.password.decode() == password
            return AuthResult(success=ok, handled=False)  # aiosmtpd answers 535 itself

        kwargs.update(authenticator=authenticator, auth_required=True, auth_require_tls=bool(args.tls))
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(loop.create_server(
        lambda: SMTP(handler, hostname="mail.test", **kwargs), host="127.0.0.1", port=0, ssl=server_tls))
    print(server.sockets[0].getsockname()[1], flush=True)
    loop.run_forever()


if __name__ == "__main__":
    sys.exit(main())
