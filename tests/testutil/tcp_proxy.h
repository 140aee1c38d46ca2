#pragma once

#include <QString>
#include <atomic>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

class TUniSQLDatabase;

// A TCP proxy on 127.0.0.1 (a free port) in front of the private test server, for tests of a
// connection that fails at a chosen statement the way a network or a machine fails: the
// program's connection goes to Port() instead of the server. It forwards everything as it
// comes, reading the client's side as protocol packets so that it can act on one statement
// (a COM_QUERY packet): the reply lost, the statement lost, or the connection gone silent.
class TcpProxy {
 public:
  enum class Fault {
    // The statement reaches the server and runs to its end; its reply is dropped and both
    // sides are cut off (the client reads "Lost connection ... during query").
    LoseReply,
    // Both sides are cut off before the statement reaches the server.
    LoseRequest,
    // Forwarding stops both ways on that connection and the statement is not passed on; the
    // sockets stay open (a vanished workstation: the server still holds its session).
    Freeze,
  };

  // In front of the test server of the environment (ZARN_DB_HOST, ZARN_DB_PORT).
  TcpProxy();
  TcpProxy(const QString& host, int port);
  ~TcpProxy();  // cuts every connection
  TcpProxy(const TcpProxy&) = delete;
  TcpProxy& operator=(const TcpProxy&) = delete;

  bool Ok() const { return m_listener >= 0; }
  int Port() const { return m_port; }
  // Points db (host, port) at the proxy.
  void Point(TUniSQLDatabase& db) const;

  // Arms fault for the nth statement from now, over all connections, whose text starts with
  // prefix (case-insensitive, leading blanks skipped). Arming again replaces it. With
  // thenFreeze every connection freezes as the fault strikes (Freeze), so a new connection
  // made after it gets no answer either.
  void FailAt(const QString& prefix, Fault fault, int nth = 1, bool thenFreeze = false);
  // Whether the armed fault has struck; WaitFired waits up to ms for it.
  bool Fired() const { return m_fired; }
  bool WaitFired(int ms);

  // Every connection, open or yet to come, stops forwarding (a hung server) until Thaw.
  void Freeze() { m_frozenAll = true; }
  void Thaw() { m_frozenAll = false; }
  // Cuts every open connection now: on return both sides have seen their end. Later ones are
  // forwarded again.
  void CutAll();

 private:
  struct Link;
  void Accept();
  void Forward(Link& link);
  bool Matches(const char* payload, size_t size);

  QString m_host;
  int m_serverPort = 0;
  int m_listener = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_frozenAll{false};
  std::atomic<bool> m_fired{false};
  std::thread m_acceptor;
  std::mutex m_mutex;  // guards what follows
  std::condition_variable m_firedChanged;
  std::list<std::unique_ptr<Link>> m_links;
  QString m_prefix;
  Fault m_fault = Fault::LoseReply;
  bool m_thenFreeze = false;
  int m_remaining = 0;  // matching statements still to pass before the fault; 0: none armed
};
