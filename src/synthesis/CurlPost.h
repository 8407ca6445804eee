#pragma once

#include <curl/curl.h>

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

}  // namespace CurlPost
}  // namespace tavro
