#ifndef MIRETH_TOOLKIT_MIRETHGLOBAL_H
#define MIRETH_TOOLKIT_MIRETHGLOBAL_H

// Symbol visibility. The library is built with hidden visibility; the classes and
// functions of the public interface carry MIRETH_EXPORT.
#if defined(MIRETH_STATIC)
#  define MIRETH_EXPORT
#elif defined(_WIN32)
#  if defined(MIRETH_BUILDING)
#    define MIRETH_EXPORT __declspec(dllexport)
#  else
#    define MIRETH_EXPORT __declspec(dllimport)
#  endif
#else
#  define MIRETH_EXPORT __attribute__((visibility("default")))
#endif

#endif
