import sys


def main():
    n = int(sys.argv[1])
    parts = []
    for i in range(1, n + 1):
        parts.append(f"{i},{(i * 37) % n}\r\n")
    table = "".join(parts)
    rows = table[:-2].split("\r\n")
    rows.sort(key=lambda row: float(row.split(",")[1]))
    table = "\r\n".join(rows)
    first = rows[0].split(",")
    print(first[0])
    print(first[1])
    print(rows[-1].split(",")[0])


main()
