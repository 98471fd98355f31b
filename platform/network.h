// What the update check needs of the network: the system's proxy, the local
// host's name, name lookups and a blocking stream socket (plain or TLS), every
// wait bounded. Tests replace the whole service or reach a server of their
// own on 127.0.0.1.
#pragma once

#include <memory>
#include <string>

namespace kvp {

// The system's HTTP (else HTTPS) proxy as the platform reports it. The user
// and password are only there to be dropped: the program never keeps them.
struct SystemProxy {
    std::string host;
    int port = 0;
    std::string user, password;
};

class NetSocket {
public:
    virtual ~NetSocket() = default;
    // Binds to any local address and port.
    virtual bool bind() = 0;
    // Connects (and, for a TLS socket, completes the handshake with default verification).
    virtual bool connect(const std::string& address, int port, int timeoutms) = 0;
    virtual bool send(const std::string& bytes, int timeoutms) = 0;
    // Bytes read (at most size), 0 when the peer closed, -1 on an error, -2 when the time ran out.
    virtual int receive(char* buffer, int size, int timeoutms) = 0;
    // The system's text for the last error.
    virtual std::string errorText() const = 0;
};

// The defaults are no network: nothing is ever looked up or sent.
class Network {
public:
    virtual ~Network() = default;
    // False when the system has no proxy switched on for http or https.
    virtual bool systemProxy(SystemProxy& proxy);
    virtual std::string localHostName();
    // The first IPv4 address of a name as "a.b.c.d"; false when none was found in time.
    virtual bool lookup(const std::string& name, std::string& address, int timeoutms);
    // A new socket; secure: TLS, verifying the peer as peername. Through a
    // proxy (proxyhost not empty) a TLS socket tunnels to the peer.
    virtual std::unique_ptr<NetSocket> newSocket(bool secure, const std::string& peername,
                                                 const std::string& proxyhost, int proxyport);
};

// The network the program uses: none (every lookup fails) until the
// program installs the Qt one with setSystemNetwork (null: none again).
void setSystemNetwork(Network* network);
Network& network();
// The Qt network (library kv_network, which only the program and the tests
// that need sockets link).
Network& qtNetwork();

} // namespace kvp
