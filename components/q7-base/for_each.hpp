#pragma once

// The preprocessor machinery behind Q7_RECORD and Q7_ENUM.

/// `macro(context, item...),` for each of up to 64 items; an item is a name or a list in parentheses.
#define Q7_FOR_EACH(macro, context, ...) __VA_OPT__(Q7_RESCAN_64(Q7_FOR_EACH_STEP(macro, context, __VA_ARGS__)))
#define Q7_FOR_EACH_STEP(macro, context, item, ...)                                                                    \
    Q7_APPLY(macro, context, Q7_UNWRAP(item)),                                                                         \
        __VA_OPT__(Q7_FOR_EACH_AGAIN Q7_NO_ARGUMENTS(macro, context, __VA_ARGS__))
#define Q7_FOR_EACH_AGAIN() Q7_FOR_EACH_STEP
#define Q7_NO_ARGUMENTS ()
#define Q7_APPLY(macro, ...) macro(__VA_ARGS__)

#define Q7_RESCAN_64(...) Q7_RESCAN_16(Q7_RESCAN_16(Q7_RESCAN_16(__VA_ARGS__)))
#define Q7_RESCAN_16(...) Q7_RESCAN_4(Q7_RESCAN_4(Q7_RESCAN_4(Q7_RESCAN_4(__VA_ARGS__))))
#define Q7_RESCAN_4(...) Q7_RESCAN(Q7_RESCAN(Q7_RESCAN(Q7_RESCAN(__VA_ARGS__))))
#define Q7_RESCAN(...) __VA_ARGS__

/// `(a, b)` gives `a, b`, and `a` gives `a`.
#define Q7_UNWRAP(item) Q7_DROP_MARK(Q7_MARK item)
#define Q7_MARK(...) Q7_MARK __VA_ARGS__
#define Q7_DROP_MARK(...) Q7_DROP_MARK_EXPANDED(__VA_ARGS__)
#define Q7_DROP_MARK_EXPANDED(...) Q7_DROPPED_##__VA_ARGS__
#define Q7_DROPPED_Q7_MARK
