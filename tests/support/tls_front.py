#!/usr/bin/env python3
"""A TLS front on 127.0.0.1 for the Windows tests that run under wine.

The tests serve plain HTTP inside their own process; this program, run on
the build machine, puts TLS with a self-signed certificate in front of such
a server, so that the system's WinInet meets a real secure server:

  tls_front.py start STATE_DIR   starts serving, writes STATE_DIR/control_port
  tls_front.py stop STATE_DIR    stops it

On the control port a test sends one line and reads one line back:
  "front PORT"  ->  the port of a new TLS listener that relays every
                    connection, byte for byte, to 127.0.0.1:PORT
  "refused"     ->  a port on 127.0.0.1 that refuses connections
"""
import os
import signal
import socket
import ssl
import subprocess
import sys
import threading
import time


def make_certificate(state_dir):
    cert = os.path.join(state_dir, "cert.pem")
    key = os.path.join(state_dir, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                    "-subj", "/CN=tovi-test", "-keyout", key, "-out", cert],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    return context


def pump(source, target):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            target.sendall(data)
    except OSError:
        pass
    finally:
        # Either side ending ends the relay: the other learns it at once.
        # Shutting down (not just closing) also wakes the thread that waits
        # on the other direction of the same sockets.
        for s in (source, target):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            try:
                s.close()
            except OSError:
                pass


def relay(client, context, plain_port):
    try:
        secure = context.wrap_socket(client, server_side=True)
    except (OSError, ssl.SSLError):
        client.close()
        return
    try:
        plain = socket.create_connection(("127.0.0.1", plain_port))
    except OSError:
        secure.close()
        return
    threading.Thread(target=pump, args=(plain, secure), daemon=True).start()
    pump(secure, plain)


def serve_front(listener, context, plain_port):
    while True:
        client, _ = listener.accept()
        threading.Thread(target=relay, args=(client, context, plain_port), daemon=True).start()


def refused_port():
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


def answer(connection, context):
    with connection:
        line = connection.makefile("r").readline().split()
        if len(line) == 2 and line[0] == "front":
            listener = socket.socket()
            listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            listener.bind(("127.0.0.1", 0))
            listener.listen(16)
            threading.Thread(target=serve_front, args=(listener, context, int(line[1])),
                             daemon=True).start()
            reply = listener.getsockname()[1]
        elif line == ["refused"]:
            reply = refused_port()
        else:
            reply = 0
        connection.sendall(b"%d\n" % reply)


def serve(state_dir):
    context = make_certificate(state_dir)
    control = socket.socket()
    control.bind(("127.0.0.1", 0))
    control.listen(16)
    with open(os.path.join(state_dir, "pid"), "w") as f:
        f.write("%d\n" % os.getpid())
    ready = os.path.join(state_dir, "control_port")
    with open(ready + ".new", "w") as f:
        f.write("%d\n" % control.getsockname()[1])
    os.replace(ready + ".new", ready)
    while True:
        connection, _ = control.accept()
        threading.Thread(target=answer, args=(connection, context), daemon=True).start()


def stop(state_dir):
    try:
        with open(os.path.join(state_dir, "pid")) as f:
            os.kill(int(f.read()), signal.SIGTERM)
    except (OSError, ValueError):
        pass
    for name in ("pid", "control_port"):
        try:
            os.remove(os.path.join(state_dir, name))
        except OSError:
            pass


def start(state_dir):
    stop(state_dir)
    os.makedirs(state_dir, exist_ok=True)
    # Detached, with none of the caller's pipes: the test runner waits for
    # those to close before it goes on.
    with open(os.path.join(state_dir, "log"), "w") as log:
        subprocess.Popen([sys.executable, __file__, "serve", state_dir], stdin=subprocess.DEVNULL,
                         stdout=log, stderr=log, start_new_session=True)
    ready = os.path.join(state_dir, "control_port")
    for _ in range(300):
        if os.path.exists(ready):
            return 0
        time.sleep(0.1)
    print("the TLS front did not start; see", os.path.join(state_dir, "log"), file=sys.stderr)
    return 1


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("start", "stop", "serve"):
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    command, directory = sys.argv[1], os.path.abspath(sys.argv[2])
    if command == "start":
        sys.exit(start(directory))
    if command == "stop":
        stop(directory)
        sys.exit(0)
    serve(directory)
