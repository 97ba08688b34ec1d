-- Demo database of the workbench: a small order-entry schema.
PRAGMA foreign_keys = ON;

CREATE TABLE customers (
    CustomerID INTEGER PRIMARY KEY AUTOINCREMENT,
    CompanyName VARCHAR(40) NOT NULL,
    ContactName VARCHAR(30),
    Email VARCHAR(100),
    Phone VARCHAR(24),
    City VARCHAR(15),
    Country VARCHAR(15),
    Notes TEXT
);

CREATE TABLE products (
    ProductID INTEGER PRIMARY KEY AUTOINCREMENT,
    ProductName VARCHAR(40) NOT NULL,
    UnitPrice NUMERIC(10,2) DEFAULT 0,
    UnitsInStock INTEGER DEFAULT 0,
    Discontinued BOOLEAN NOT NULL DEFAULT 0,
    Picture BLOB
);

CREATE TABLE employees (
    EmployeeID INTEGER PRIMARY KEY AUTOINCREMENT,
    LastName VARCHAR(20) NOT NULL,
    FirstName VARCHAR(10) NOT NULL,
    Title VARCHAR(30),
    LoginName VARCHAR(32) NOT NULL UNIQUE,
    Password VARCHAR(64) NOT NULL,
    UserLevel INTEGER DEFAULT 0,
    ReportsTo INTEGER REFERENCES employees(EmployeeID),
    HireDate DATETIME
);

CREATE TABLE orders (
    OrderID INTEGER PRIMARY KEY AUTOINCREMENT,
    CustomerID INTEGER NOT NULL REFERENCES customers(CustomerID),
    EmployeeID INTEGER REFERENCES employees(EmployeeID),
    OrderDate DATETIME,
    RequiredDate DATE,
    ShippedDate DATETIME,
    Freight REAL DEFAULT 0
);

CREATE TABLE orderdetails (
    OrderID INTEGER NOT NULL REFERENCES orders(OrderID),
    ProductID INTEGER NOT NULL REFERENCES products(ProductID),
    UnitPrice NUMERIC(10,2) NOT NULL,
    Quantity SMALLINT NOT NULL DEFAULT 1,
    Discount REAL NOT NULL DEFAULT 0,
    PRIMARY KEY (OrderID, ProductID)
);

CREATE VIEW orderlist AS
    SELECT o.OrderID, c.CompanyName, o.OrderDate, o.ShippedDate, o.Freight
    FROM orders o JOIN customers c ON c.CustomerID = o.CustomerID;

CREATE VIEW productsales AS
    SELECT p.ProductName, SUM(d.UnitPrice * d.Quantity * (1 - d.Discount)) AS Sales
    FROM orderdetails d JOIN products p ON p.ProductID = d.ProductID
    GROUP BY p.ProductName;

INSERT INTO customers (CompanyName, ContactName, Email, Phone, City, Country) VALUES
    ('Alder & Finch', 'Mara Alder', 'mara@alderfinch.example', '030-0074321', 'Berlin', 'Germany'),
    ('Harbour Provisions', 'Tom Reyes', 'tom@harbour.example', '(5) 555-4729', 'Mexico City', 'Mexico'),
    ('North Quay Traders', 'Ines Holm', 'ines@northquay.example', '0921-12 34 65', 'Lulea', 'Sweden'),
    ('Blue Mill Foods', 'Aiko Sato', 'aiko@bluemill.example', '(03) 3555-5011', 'Tokyo', 'Japan');

INSERT INTO products (ProductName, UnitPrice, UnitsInStock, Discontinued) VALUES
    ('Spiced Tea', 18.00, 39, 0),
    ('Barley Syrup', 10.00, 13, 0),
    ('Smoked Trout', 26.00, 0, 1),
    ('Rye Crispbread', 21.00, 104, 0),
    ('Cloudberry Jam', 40.00, 6, 0);

INSERT INTO employees (LastName, FirstName, Title, LoginName, Password, UserLevel, ReportsTo, HireDate) VALUES
    ('Lindqvist', 'Anna', 'Sales Manager', 'admin', 'demo-admin', -1, NULL, '2015-04-01 09:00:00'),
    ('Okafor', 'Chidi', 'Sales Representative', 'chidi', 'demo-chidi', 1, 1, '2017-09-12 09:00:00'),
    ('Moreau', 'Lucie', 'Sales Representative', 'lucie', 'demo-lucie', 1, 1, '2019-01-07 09:00:00');

INSERT INTO orders (CustomerID, EmployeeID, OrderDate, RequiredDate, ShippedDate, Freight) VALUES
    (1, 2, '2024-03-04 10:15:00', '2024-03-18', '2024-03-08 16:00:00', 32.38),
    (2, 3, '2024-03-05 11:40:00', '2024-03-19', NULL, 11.61),
    (3, 2, '2024-03-07 09:05:00', '2024-03-21', '2024-03-12 12:30:00', 65.83),
    (4, 3, '2024-03-09 14:20:00', '2024-03-23', NULL, 41.34);

INSERT INTO orderdetails (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES
    (1, 1, 18.00, 12, 0), (1, 4, 21.00, 10, 0),
    (2, 2, 10.00, 5, 0.05),
    (3, 3, 26.00, 9, 0), (3, 5, 40.00, 2, 0.1),
    (4, 1, 18.00, 40, 0.15);
