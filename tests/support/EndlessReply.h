#pragma once

// A reply body that never ends as far as a client can tell, for a loopback peer.

#include <httplib.h>

#include <atomic>
#include <cstddef>
#include <string>

namespace tavro::testsupport {

// Streams chunks of 64 KiB until the client stops reading. A client that never stops gets
// a proper end after `limit` bytes, so a test of the unmended code fails instead of
// filling memory. `sent` counts the bytes handed to the socket and must outlive the server.
inline void streamEndlessReply(httplib::Response& res, std::atomic<std::size_t>& sent,
                               std::size_t limit) {
  res.set_chunked_content_provider("application/json",
                                   [&sent, limit](std::size_t, httplib::DataSink& sink) {
                                     static const std::string chunk(std::size_t{64} * 1024, ' ');
                                     if (sent >= limit) {
                                       sink.done();
                                       return true;
                                     }
                                     if (!sink.write(chunk.data(), chunk.size())) return false;
                                     sent += chunk.size();
                                     return true;
                                   });
}

}  // namespace tavro::testsupport
