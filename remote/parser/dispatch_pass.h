#ifndef DISPATCH_PASS_H
#define DISPATCH_PASS_H

// What an entry of a command table hands its handler besides the parameters.
enum CommandPass : unsigned char { PASS_NOTHING, PASS_SUFFIXES, PASS_FUNCTION, PASS_LANGUAGE };

#endif
