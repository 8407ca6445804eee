/*
 * The shared POST setup for libcurl handles, and a write callback that either stores the reply
 * body or only counts it. The callback stops any transfer whose body would pass kMaxReplyBytes.
 */
#include "synthesis/CurlPost.h"

namespace tavro::CurlPost {

namespace {

size_t takeReply(char* data, size_t size, size_t count, void* target) {
  auto* sink = static_cast<ReplySink*>(target);
  const size_t n = size * count;
  // Subtracting rather than adding cannot overflow, because received never exceeds the limit. For
  // example, with received at 10 bytes under the limit and n=20, tooLarge is set and 0 is
  // returned, which curl treats as a write error and which ends the transfer.
  if (n > kMaxReplyBytes - sink->received) {
    sink->tooLarge = true;
    return 0;
  }
  sink->received += n;
  if (sink->keep) sink->body.append(data, n);
  return n;
}

}  // namespace

void configure(CURL* h, const std::string& url, std::string_view body, curl_slist* headers,
               long timeoutMs) {
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_VERBOSE, 0L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
  curl_easy_setopt(h, CURLOPT_POST, 1L);
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
}

void collectReply(CURL* h, ReplySink& sink) {
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, takeReply);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
}

}  // namespace tavro::CurlPost
