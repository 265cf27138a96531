// build/plain_start: a C++ program that does nothing, the floor for a program's start and exit.
int main() {
    return 0;
}
