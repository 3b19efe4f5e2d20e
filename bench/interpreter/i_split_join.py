import sys


def main():
    n = int(sys.argv[1])
    parts = []
    for i in range(1, n + 1):
        parts.append(f"{i};")
    text = "".join(parts)
    items = text.split(";")
    result = "/".join(items)
    print(len(result))
    print(len(items))


main()
