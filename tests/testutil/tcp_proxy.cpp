/*
 * Relays a test's MySQL connection through a loopback port and can break it on a chosen query. The
 * constructor listens on a free port and starts Accept, which opens a server connection for each
 * client and runs Forward on a thread of its own for that pair. FailAt arms a fault under m_mutex.
 * Matches counts matching client queries down, and fire marks m_fired so WaitFired can return.
 * CutAll and the destructor end the link threads and join them outside the mutex. Point redirects
 * a database object to the proxy.
 */
#include "tcp_proxy.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <chrono>
#include <string>
#include <vector>

#include "test_util.h"
#include "uni_sql_database.h"

namespace {

// Command byte of a text query in the MySQL client/server protocol.
constexpr char kComQuery = 0x03;

// Tries each resolved address until one connects. It returns -1 if the name does not resolve or no
// address connects, and turns off Nagle so small packets pass at once.
int ConnectTo(const QString& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.toUtf8().constData(), std::to_string(port).c_str(), &hints, &found) != 0)
    return -1;
  int fd = -1;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd >= 0 && connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  if (fd >= 0) {
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  return fd;
}

// send may take only part of the data, so it loops until all is sent. MSG_NOSIGNAL turns a closed
// peer into an error instead of SIGPIPE.
bool SendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Length of the protocol packet at the start of buffer (header included), 0 while incomplete.
size_t PacketSize(const std::string& buffer) {
  if (buffer.size() < 4) return 0;
  const auto* b = reinterpret_cast<const unsigned char*>(buffer.data());
  // A three-byte little-endian length plus the 4-byte header: bytes 05 00 00 give 9. The fourth
  // byte is the sequence number.
  const size_t size = 4 + (b[0] | (b[1] << 8) | (b[2] << 16));
  return buffer.size() >= size ? size : 0;
}

}  // namespace

// One client paired with its own server connection. cut asks its thread to end.
struct TcpProxy::Link {
  int client = -1;
  int server = -1;
  std::atomic<bool> cut{false};
  std::thread thread;
};

TcpProxy::TcpProxy() : TcpProxy(TestServerFromEnv().host, TestServerFromEnv().port) {}

TcpProxy::TcpProxy(const QString& host, int port) : m_host(host), m_serverPort(port) {
  // Port 0 (zero from value initialisation) lets the kernel choose, and getsockname reads the
  // chosen port back. On any failure a test failure is recorded and no acceptor starts.
  m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(m_listener, 16) != 0 ||
      getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ADD_FAILURE() << "the test proxy cannot listen";
    if (m_listener >= 0) close(m_listener);
    m_listener = -1;
    return;
  }
  m_port = ntohs(address.sin_port);
  m_acceptor = std::thread([this] { Accept(); });
}

// m_stop ends the loops within their 50 ms polls. The links are swapped out first and joined
// without the lock, because Forward takes m_mutex and would block a join held under it.
TcpProxy::~TcpProxy() {
  m_stop = true;
  if (m_acceptor.joinable()) m_acceptor.join();
  if (m_listener >= 0) close(m_listener);
  std::list<std::unique_ptr<Link>> links;
  {
    std::lock_guard lock(m_mutex);
    links.swap(m_links);
  }
  for (auto& link : links)
    if (link->thread.joinable()) link->thread.join();
}

void TcpProxy::Point(TUniSQLDatabase& db) const {
  db.SetHost(QStringLiteral("127.0.0.1"));
  db.SetPort(QString::number(m_port));
}

// nth counts only matching queries, and arming again restarts the count and clears m_fired.
void TcpProxy::FailAt(const QString& prefix, Fault fault, int nth, bool thenFreeze) {
  std::lock_guard lock(m_mutex);
  m_prefix = prefix;
  m_fault = fault;
  m_thenFreeze = thenFreeze;
  m_remaining = nth;
  m_fired = false;
}

// True as soon as the fault has fired, false after ms milliseconds without it.
bool TcpProxy::WaitFired(int ms) {
  std::unique_lock lock(m_mutex);
  return m_firedChanged.wait_for(lock, std::chrono::milliseconds(ms),
                                 [this] { return m_fired.load(); });
}

// The links stay in m_links. Their joined threads are no longer joinable, so the destructor skips
// them.
void TcpProxy::CutAll() {
  std::vector<Link*> links;
  {
    std::lock_guard lock(m_mutex);
    for (auto& link : m_links) {
      link->cut = true;
      links.push_back(link.get());
    }
  }
  // Each link closes its sockets as it ends: the client has its end of stream on return.
  for (Link* link : links)
    if (link->thread.joinable()) link->thread.join();
}

// The 50 ms poll lets the loop notice m_stop. The Link is heap-owned by the list, so the reference
// given to the thread stays valid.
void TcpProxy::Accept() {
  while (!m_stop) {
    pollfd p{m_listener, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    const int one = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const int server = ConnectTo(m_host, m_serverPort);
    if (server < 0) {
      close(client);
      continue;
    }
    auto link = std::make_unique<Link>();
    link->client = client;
    link->server = server;
    Link& l = *link;
    std::lock_guard lock(m_mutex);
    m_links.push_back(std::move(link));
    l.thread = std::thread([this, &l] { Forward(l); });
  }
}

// Only trimmed queries that start with the prefix, in any letter case, count down. True only on
// the nth, after which nothing more matches until FailAt is called again.
bool TcpProxy::Matches(const char* payload, size_t size) {
  std::lock_guard lock(m_mutex);
  if (m_remaining <= 0) return false;
  const QString text = QString::fromUtf8(payload, static_cast<qsizetype>(size)).trimmed();
  if (!text.startsWith(m_prefix, Qt::CaseInsensitive)) return false;
  return --m_remaining == 0;
}

void TcpProxy::Forward(Link& link) {
  std::string fromClient;  // bytes of a client packet not yet complete
  bool frozen = false;
  char chunk[65536];
  auto fire = [this] {
    std::lock_guard lock(m_mutex);
    if (m_thenFreeze) m_frozenAll = true;
    m_fired = true;
    m_firedChanged.notify_all();
  };
  while (!m_stop && !link.cut) {
    // A frozen link reads nothing from either side but keeps its sockets open until it is cut or
    // stopped. m_frozenAll freezes every link at once.
    if (frozen || m_frozenAll) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    pollfd p[2] = {{link.client, POLLIN, 0}, {link.server, POLLIN, 0}};
    if (poll(p, 2, 50) <= 0) continue;
    // Server bytes are relayed raw, with no packet framing.
    if (p[1].revents) {
      const ssize_t n = recv(link.server, chunk, sizeof chunk, 0);
      if (n <= 0 || !SendAll(link.client, chunk, static_cast<size_t>(n))) break;
    }
    if (!p[0].revents) continue;
    const ssize_t n = recv(link.client, chunk, sizeof chunk, 0);
    if (n <= 0) break;
    fromClient.append(chunk, static_cast<size_t>(n));
    bool ended = false;
    // Only whole client packets are handled. A partial tail waits in fromClient.
    while (const size_t size = PacketSize(fromClient)) {
      // A command starts a new exchange: sequence number 0.
      const bool query = size > 5 && fromClient[3] == 0 && fromClient[4] == kComQuery;
      if (query && Matches(fromClient.data() + 5, size - 5)) {
        Fault fault;
        {
          std::lock_guard lock(m_mutex);
          fault = m_fault;
        }
        // The matching query is held back, so the server never gets it.
        if (fault == Fault::Freeze) {
          frozen = true;
          fire();
          break;
        }
        // The query reaches the server. The first whole reply packet is awaited, for up to 600
        // polls of 100 ms, and then discarded.
        if (fault == Fault::LoseReply) {
          SendAll(link.server, fromClient.data(), size);
          // Wait for the reply so the statement has surely run, and drop it.
          std::string reply;
          for (int waited = 0; waited < 600 && !PacketSize(reply) && !m_stop; ++waited) {
            pollfd s{link.server, POLLIN, 0};
            if (poll(&s, 1, 100) <= 0) continue;
            const ssize_t r = recv(link.server, chunk, sizeof chunk, 0);
            if (r <= 0) break;
            reply.append(chunk, static_cast<size_t>(r));
          }
        }
        // For every fault other than Freeze, the link ends here and the client sees its connection
        // close.
        fire();
        ended = true;
        break;
      }
      // A packet that does not match goes on whole and is then removed from the buffer.
      if (!SendAll(link.server, fromClient.data(), size)) {
        ended = true;
        break;
      }
      fromClient.erase(0, size);
    }
    if (ended) break;
  }
  // Shutdown first, so each peer gets end of stream, then both sockets are closed.
  shutdown(link.client, SHUT_RDWR);
  shutdown(link.server, SHUT_RDWR);
  close(link.client);
  close(link.server);
}
