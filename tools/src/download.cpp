#include "download.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <mutex>

#include "output_file.h"

namespace pd {

namespace {

void initialiseCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
  FILE* out = nullptr;
  std::int64_t offset = 0;    // bytes in the file before this attempt
  std::int64_t received = 0;  // bytes written in this attempt
  bool writeFailed = false;
  const DownloadProgress* progress = nullptr;
};

size_t writeBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  if (std::fwrite(data, 1, n, t->out) != n) {
    t->writeFailed = true;
    return 0;
  }
  t->received += static_cast<std::int64_t>(n);
  return n;
}

int reportProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (t->progress && *t->progress) (*t->progress)(t->offset + now, total > 0 ? t->offset + total : -1);
  return 0;
}

// Failures after which the same request can go on from the bytes already received.
bool resumable(CURLcode code) {
  return code == CURLE_PARTIAL_FILE || code == CURLE_RECV_ERROR || code == CURLE_OPERATION_TIMEDOUT ||
         code == CURLE_GOT_NOTHING || code == CURLE_SEND_ERROR;
}

void commonOptions(CURL* c, const std::string& url, char* errorText) {
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "panorama-data/1.0");
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
}

}  // namespace

RemoteHead remoteHead(const std::string& url) {
  initialiseCurl();
  RemoteHead head;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) {
    head.error = "cannot start a transfer";
    return head;
  }
  char errorText[CURL_ERROR_SIZE] = "";
  commonOptions(curl.get(), url, errorText);
  curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 15L);
  const CURLcode code = curl_easy_perform(curl.get());
  long status = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  if (code != CURLE_OK) {
    head.error = code == CURLE_HTTP_RETURNED_ERROR ? "HTTP " + std::to_string(status)
                                                   : (errorText[0] ? errorText : curl_easy_strerror(code));
    return head;
  }
  head.ok = true;
  curl_off_t length = -1;
  if (curl_easy_getinfo(curl.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0)
    head.size = static_cast<std::int64_t>(length);
  return head;
}

DownloadResult downloadFile(const std::string& url, const std::string& file, const DownloadProgress& progress,
                            int maxResumes, bool continueFile) {
  initialiseCurl();
  DownloadResult result;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  std::string why;
  FILE* out = openNamedFile(file, continueFile, &why);
  if (out && continueFile) {
    std::fseek(out, 0, SEEK_END);
    result.continuedFrom = std::ftell(out);
  }
  if (!curl || !out) {
    if (out) std::fclose(out);
    result.error = "cannot write " + file + (why.empty() ? "" : ": " + why);
    return result;
  }
  Transfer t;
  t.out = out;
  t.offset = result.continuedFrom;
  t.progress = &progress;
  char errorText[CURL_ERROR_SIZE];
  for (int attempt = 0;; ++attempt) {
    t.received = 0;
    errorText[0] = 0;
    curl_easy_reset(curl.get());
    CURL* c = curl.get();
    commonOptions(c, url, errorText);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &writeBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &reportProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    if (t.offset > 0) curl_easy_setopt(c, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(t.offset));
    CURLcode code = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.httpStatus);
    std::fflush(out);
    if (code == CURLE_OK && !t.writeFailed) {
      result.ok = true;
      result.bytes = t.offset + t.received;
      break;
    }
    if (t.writeFailed) {
      result.error = "cannot write " + file;
      break;
    }
    bool rangeRefused = code == CURLE_HTTP_RETURNED_ERROR && result.httpStatus == 416 && t.offset > 0;
    if ((code == CURLE_RANGE_ERROR || rangeRefused) && attempt < maxResumes) {
      // The server sends the whole file instead of the rest: start again.
      std::fclose(out);
      out = openNamedFile(file, false);
      t.out = out;
      t.offset = 0;
      if (!out) break;
      continue;
    }
    std::int64_t total = t.offset + t.received;
    if (resumable(code) && t.received > 0 && attempt < maxResumes) {
      t.offset = total;
      ++result.resumes;
      continue;
    }
    if (code == CURLE_HTTP_RETURNED_ERROR) {
      result.error = "HTTP " + std::to_string(result.httpStatus);
    } else {
      result.error = errorText[0] ? errorText : curl_easy_strerror(code);
      if (resumable(code)) result.error += " (after " + std::to_string(total) + " bytes)";
    }
    break;
  }
  if (out) std::fclose(out);
  if (!result.ok) std::remove(file.c_str());
  return result;
}

}  // namespace pd
