import sys


def main():
    n = int(sys.argv[1])
    items = []
    for i in range(1, n + 1):
        items.append(i)
    total = 0
    for i in range(1, n + 1):
        total += items[i - 1]
    print(total)


main()
