"""Where two outputs part: the first byte that differs, and the bytes round it of each, for a
test that compares two programs byte for byte."""


def first_difference(a, b):
    """The index of the first byte where `a` and `b` differ, or the shorter one's length when
    one begins the other; None when they are the same."""
    if a == b:
        return None
    return next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))


def around(data, at, width=80):
    """The bytes of `data` from `width` before `at` to `width` after it."""
    return data[max(0, at - width):at + width]


def described(name, a, b, first="old", second="new"):
    """A few lines saying where `a` and `b` differ, or None when they do not."""
    at = first_difference(a, b)
    if at is None:
        return None
    return (f"{name}: differs at byte {at}\n"
            f"  {first}: {around(a, at)!r}\n"
            f"  {second}: {around(b, at)!r}")
