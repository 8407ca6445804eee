#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace tavro {

// Owning handles for libcurl objects, and the one way this app sets up a POST: TLS
// verified, never verbose (it would print the key), no signals, http(s) only, one time-out
// for connecting and for the whole request. Callers add redirects and the reply sink.
namespace CurlPost {

struct EasyDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using Headers = std::unique_ptr<curl_slist, SlistDeleter>;

// `url`, `body` and `headers` must outlive the transfer.
void configure(CURL* h, const std::string& url, std::string_view body, curl_slist* headers,
               long timeoutMs);

// No real reply comes near this size; a peer that streams without end would otherwise
// fill memory until the time-out.
inline constexpr std::size_t kMaxReplyBytes = 8 * 1024 * 1024;
inline constexpr std::string_view kReplyTooLarge = "the reply is larger than 8 MB";

// Where a reply body goes: kept in `body`, or only counted when `keep` is false. A body
// above kMaxReplyBytes stops the transfer (curl reports a write error) and sets tooLarge.
struct ReplySink {
  bool keep = true;
  std::string body;
  std::size_t received = 0;
  bool tooLarge = false;
};

// Sends the reply body to `sink`, which must outlive the transfer.
void collectReply(CURL* h, ReplySink& sink);

}  // namespace CurlPost
}  // namespace tavro
