/*
 * Runs a one-thread HTTP/1.1 server on the loopback address and a port the kernel picks, so tests
 * have a live endpoint. The constructor binds and listens, reads back the chosen port, then starts
 * a thread that polls the listening socket and handles accepted connections one at a time.
 * readRequest gathers bytes until the blank line that ends the headers, splits out the request
 * line and header lines, then reads on until the body reaches Content-Length. Each parsed request
 * is copied into a mutex-guarded list before the handler answers through a Reply, and then the
 * socket is shut down and closed. The destructor sets the shared stopping flag, which every poll
 * loop and Reply::send checks, then joins the thread and closes the listener.
 */
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace
{
// Bounds each poll wait, so a set stopping flag is noticed within about this many milliseconds.
constexpr int pollIntervalMs = 20;

// Takes its argument by value and lower-cases the copy; each char goes through unsigned char
// because tolower is undefined for negative values other than EOF.
std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return (char)std::tolower(c); });
    return text;
}

// Polls in short slices until fd has data or stopping is set. It returns false on a stop or a poll
// error, so callers give up in both cases. A timeout (ready == 0) just loops again.
bool waitReadable(int fd, const std::atomic<bool>& stopping)
{
    while (!stopping)
    {
        pollfd p{fd, POLLIN, 0};
        const auto ready = ::poll(&p, 1, pollIntervalMs);

        if (ready > 0)
            return true;
        if (ready < 0)
            return false;
    }
    return false;
}

// Fills request from one connection. It returns false if the server stops, or the peer closes or
// recv fails, before the headers and the whole body have arrived.
bool readRequest(int fd, const std::atomic<bool>& stopping, LoopbackHttpServer::Request& request)
{
    std::string data;
    size_t headerEnd = std::string::npos;
    char buffer[4096];

    while (headerEnd == std::string::npos)
    {
        if (!waitReadable(fd, stopping))
            return false;
        const auto got = ::recv(fd, buffer, sizeof(buffer), 0);
        if (got <= 0)
            return false;
        data.append(buffer, (size_t)got);
        // Searching the whole buffer after every append also finds a terminator that was split
        // across two recv calls.
        headerEnd = data.find("\r\n\r\n");
    }

    const auto head = data.substr(0, headerEnd);
    // The +4 skips the CRLF CRLF itself; any bytes after it from the same recv are kept as the
    // start of the body.
    request.body = data.substr(headerEnd + 4);

    size_t lineStart = 0;
    bool firstLine = true;
    // The <= lets the last line be read, since it has no trailing CRLF in head; lineStart then
    // becomes size()+2, which ends the loop.
    while (lineStart <= head.size())
    {
        auto lineEnd = head.find("\r\n", lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = head.size();
        const auto line = head.substr(lineStart, lineEnd - lineStart);
        if (firstLine)
        {
            const auto space = line.find(' ');
            request.method = line.substr(0, space);
            // The target is what lies between the first and last space: "GET /a HTTP/1.1" gives
            // space 3 and rfind 6, so the method is GET and the target is substr(4, 2) = "/a".
            request.target = line.substr(space + 1, line.rfind(' ') - space - 1);
            firstLine = false;
        }
        else if (!line.empty())
        {
            request.headerLines.push_back(line);
        }
        lineStart = lineEnd + 2;
    }

    // A missing or unparsable Content-Length gives atoi 0, so no further body is awaited.
    const auto length = (size_t)std::atoi(request.header("Content-Length").c_str());
    while (request.body.size() < length)
    {
        if (!waitReadable(fd, stopping))
            return false;
        const auto got = ::recv(fd, buffer, sizeof(buffer), 0);
        if (got <= 0)
            return false;
        request.body.append(buffer, (size_t)got);
    }
    return true;
}
} // namespace

// Compares the lower-cased start of each line with the name plus a colon, so "Content-Length"
// matches "content-length:". Leading spaces of the value are dropped and trailing ones kept.
std::string LoopbackHttpServer::Request::header(const std::string& name) const
{
    const auto wanted = lowerCase(name) + ":";
    for (const auto& line : headerLines)
    {
        if (lowerCase(line.substr(0, wanted.size())) == wanted)
        {
            const auto value = line.substr(wanted.size());
            const auto first = value.find_first_not_of(' ');
            return first == std::string::npos ? std::string() : value.substr(first);
        }
    }
    return {};
}

// Loops because send may write only part of the bytes. MSG_NOSIGNAL makes a closed peer give an
// error return instead of SIGPIPE. Stopping part-way returns false, because sent is then short.
bool LoopbackHttpServer::Reply::send(const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size() && !stop)
    {
        const auto n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += (size_t)n;
    }
    return sent == bytes.size();
}

void LoopbackHttpServer::Reply::answer(int status, const std::string& body, const std::string& extraHeaders)
{
    // Only 200 and 404 get their usual reason phrases; any other status is sent with the word
    // "Status".
    const auto reason = status == 200 ? "OK" : (status == 404 ? "Not Found" : "Status");
    // extraHeaders must end each of its headers with CRLF, since the blank line that ends the head
    // follows it directly.
    send("HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body);
}

LoopbackHttpServer::LoopbackHttpServer(Handler requestHandler) : handler(std::move(requestHandler))
{
    listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the kernel for a free ephemeral port, which getsockname reads back below.
    address.sin_port = 0;
    ::bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(listenFd, 16);

    socklen_t length = sizeof(address);
    ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &length);
    boundPort = ntohs(address.sin_port);

    // The thread starts last, once the socket listens and boundPort is known.
    thread = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // Setting the flag before join lets the poll loops and Reply::send return within a poll
    // interval.
    stopping = true;
    thread.join();
    ::close(listenFd);
}

juce::String LoopbackHttpServer::address(const juce::String& path) const
{
    return "http://127.0.0.1:" + juce::String(boundPort) + path;
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const
{
    // Returns a copy taken under the lock, so the caller can read it while the server thread
    // appends.
    const std::lock_guard<std::mutex> lock(requestsMutex);
    return received;
}

void LoopbackHttpServer::serve()
{
    // Connections are served one after another on this thread; a second client waits in the listen
    // backlog until the first is closed.
    while (waitReadable(listenFd, stopping))
    {
        const auto fd = ::accept(listenFd, nullptr, nullptr);
        if (fd >= 0)
            handleConnection(fd);
    }
}

void LoopbackHttpServer::handleConnection(int fd)
{
    Request request;
    if (readRequest(fd, stopping, request))
    {
        {
            const std::lock_guard<std::mutex> lock(requestsMutex);
            // The request is recorded before the handler runs, so a test sees it even if the reply
            // fails.
            received.push_back(request);
        }
        Reply reply(fd, stopping);
        handler(request, reply);
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}
