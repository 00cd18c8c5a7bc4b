// libcurl, loaded on first use instead of at process start. The client talks
// HTTP only after its window is up, and libcurl brings some thirty libraries
// (TLS, Kerberos, LDAP, SSH, IDN) whose loading would otherwise come before
// main and delay the first frame.
#pragma once

#include <curl/curl.h>

// The libcurl functions the WinInet stand-in calls, with their own types.
struct CurlLibrary {
  decltype(&curl_global_init) globalInit;
  decltype(&curl_share_init) shareInit;
  decltype(&curl_share_setopt) shareSetopt;
  decltype(&curl_easy_init) easyInit;
  decltype(&curl_easy_setopt) easySetopt;
  decltype(&curl_easy_getinfo) easyGetinfo;
  decltype(&curl_easy_reset) easyReset;
  decltype(&curl_easy_cleanup) easyCleanup;
  decltype(&curl_multi_init) multiInit;
  decltype(&curl_multi_add_handle) multiAddHandle;
  decltype(&curl_multi_remove_handle) multiRemoveHandle;
  decltype(&curl_multi_perform) multiPerform;
  decltype(&curl_multi_poll) multiPoll;
  decltype(&curl_multi_info_read) multiInfoRead;
  decltype(&curl_slist_append) slistAppend;
  decltype(&curl_slist_free_all) slistFreeAll;
};

// Loads libcurl and looks every function up, once; null when the library or
// any of the functions is missing. Safe to call from several threads.
const CurlLibrary* LoadCurlLibrary();
