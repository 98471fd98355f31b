// Raw snapshot words: values in the machine's own byte order, each read or
// write checked for its full length.
#pragma once

#include <cstddef>
#include <unistd.h>

template <class T>
bool writeraw(int fd, const T& v)
{
    return write(fd, &v, sizeof v) == ssize_t(sizeof v);
}

template <class T>
bool readraw(int fd, T& v)
{
    return read(fd, &v, sizeof v) == ssize_t(sizeof v);
}

// n values from or to an array; a short transfer is a failure.
template <class T>
bool writearray(int fd, const T* p, size_t n)
{
    const size_t bytes = n * sizeof *p;
    return bytes == 0 || write(fd, p, bytes) == ssize_t(bytes);
}

template <class T>
bool readarray(int fd, T* p, size_t n)
{
    const size_t bytes = n * sizeof *p;
    return bytes == 0 || read(fd, p, bytes) == ssize_t(bytes);
}
