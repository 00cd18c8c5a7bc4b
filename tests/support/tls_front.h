// The TLS front that the Windows test run starts on the build machine
// (tls_front.py): it relays a secure port to a plain server of the test's own.
#pragma once

// The port of a new TLS listener (self-signed certificate) that relays to
// 127.0.0.1:plainPort; 0 when the front is not running.
int OpenTlsFront(int plainPort);
// A port on 127.0.0.1 that refuses connections; 0 when the front is not running.
int RefusedPort();
